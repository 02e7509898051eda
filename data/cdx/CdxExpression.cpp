/*
 * Turns the text of a FoxPro index expression into a checked tree, then uses that tree to build
 * index keys or test conditions on raw table records. compile() runs a Parser, which pulls tokens
 * from a Lexer one at a time and settles type, width and nullability on each node as it is made.
 * keySpec() derives the key layout from the root node, and key() fills that layout for one record,
 * either straight from a field's bytes or through an Evaluator. Because types are checked while
 * parsing, evaluation does not check them again. Whatever cannot be understood is refused by
 * throwing DataError.
 */
#include "data/cdx/CdxExpression.h"

#include "data/Bytes.h"
#include "data/DataError.h"
#include "data/Names.h"
#include "data/dbf/DbfFormat.h"
#include "data/dbf/TextCodec.h"

#include <QDate>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>

namespace brindle::data::cdx {

namespace {

using Type = IndexExpression::Type;

// The limit is in bytes and counts the leading null byte, so a nullable text key has room for 239
// bytes of value.
constexpr size_t kLongestKey = 240;

// The noreturn mark lets functions such as Lexer::next() and parsePrimary() end in a refusal with
// no return statement after it.
[[noreturn]] void refuse(const std::string& why)
{
    throw DataError(why);
}

// ------------------------------------------------------------------ values

struct Value {
    // One struct serves all types, and the node's type says which member counts. The others may
    // hold leftovers: after STR(), number still has the value that was formatted into text.
    bool null = false;
    std::string text;
    double number = 0;   // Number and Integer
    int64_t day = 0;     // Date and DateTime: Julian day, 0 when empty
    int64_t ms = 0;      // DateTime: milliseconds after midnight
    bool logical = false;
};

bool isNumeric(Type t) { return t == Type::Number || t == Type::Integer; }

const char* typeName(Type t)
{
    switch (t) {
    case Type::Text: return "text";
    case Type::Number:
    case Type::Integer: return "a number";
    case Type::Date: return "a date";
    case Type::DateTime: return "a datetime";
    case Type::Logical: return "a logical value";
    }
    return "a value";
}

// FoxPro rounds halves away from zero, and forgives the last bits of a
// double's error (1.005 is taken for the 1.005 that was meant).
double roundHalfAway(double v, int decimals)
{
    // The nudge below is relative to the size of the scaled value. For 1.005 at 2 decimals the
    // product is about 100.49999999999999; adding about 1e-11 lifts it over the half, so it rounds
    // to 101 and gives 1.01.
    const double scale = std::pow(10.0, decimals);
    double s = v * scale;
    s += std::copysign(std::fabs(s) * 1e-13, s);
    const double r = std::round(s) / scale;
    // Replaces negative zero by plain zero. Without it -0.001 at 2 decimals would be printed with
    // a minus sign in front of 0.00.
    return r == 0.0 ? 0.0 : r;
}

// STR(value, width, decimals).
std::string strText(double v, int width, int decimals)
{
    // NaN and infinity have no digits to print, so they fill the width with stars like a number
    // that does not fit.
    if (!std::isfinite(v))
        return std::string(size_t(width), '*');
    // Gives up decimals one at a time until the text fits, rounding from the original value each
    // time so errors do not add up. 123.456 with width 5 and 2 decimals gives "123.46", which is
    // too long, then "123.5", which fits.
    for (int d = decimals; d >= 0; --d) {
        // A double in fixed notation needs at most 309 digits before the point. With sign, point
        // and the 18 decimals parseCall() allows at most, that stays under 400.
        char buf[400];
        const double r = roundHalfAway(v, d);
        auto res = std::to_chars(buf, buf + sizeof buf, r, std::chars_format::fixed, d);
        if (res.ec != std::errc())
            break;
        std::string s(buf, res.ptr);
        if (s.size() > size_t(width) && d > 0) {
            // Below one, the leading zero goes first: ".50".
            if (s.compare(0, 2, "0.") == 0)
                s.erase(0, 1);
            else if (s.compare(0, 3, "-0.") == 0)
                s.erase(1, 1);
        }
        // Numbers are right-aligned with blanks in front, so positive numbers of the same width
        // and decimals sort as text in numeric order.
        if (s.size() <= size_t(width))
            return std::string(size_t(width) - s.size(), ' ') + s;
    }
    // Even without decimals the number is too wide: 12345 in a width of 3 becomes "***".
    return std::string(size_t(width), '*');
}

// --------------------------------------------------------------- functions

enum class Fn { Upper, Lower, AllTrim, LTrim, RTrim, Left, Right, Substr, PadL, PadR, Str, Dtos, Ttoc, Bintoc,
                Deleted, Empty, IsNull };

struct FnInfo {
    const char* name;
    Fn fn;
    int minArgs, maxArgs;
};

// Abbreviations are resolved against this list, so a new row that shares its first four letters
// with an old one makes that abbreviation ambiguous. TRIM needs its own row because it is not a
// beginning of RTRIM.
const FnInfo kFunctions[] = {
    {"UPPER", Fn::Upper, 1, 1},    {"LOWER", Fn::Lower, 1, 1},     {"ALLTRIM", Fn::AllTrim, 1, 1},
    {"LTRIM", Fn::LTrim, 1, 1},    {"RTRIM", Fn::RTrim, 1, 1},     {"TRIM", Fn::RTrim, 1, 1},
    {"LEFT", Fn::Left, 2, 2},      {"RIGHT", Fn::Right, 2, 2},     {"SUBSTR", Fn::Substr, 2, 3},
    {"PADL", Fn::PadL, 2, 3},      {"PADR", Fn::PadR, 2, 3},       {"STR", Fn::Str, 1, 3},
    {"DTOS", Fn::Dtos, 1, 1},      {"TTOC", Fn::Ttoc, 2, 2},       {"BINTOC", Fn::Bintoc, 1, 2},
    {"DELETED", Fn::Deleted, 0, 0}, {"EMPTY", Fn::Empty, 1, 1},    {"ISNULL", Fn::IsNull, 1, 1},
};

// A function by its name or, as FoxPro allows, the first four or more
// letters of it.
const FnInfo* findFunction(const std::string& name)
{
    // Whole names are tried before abbreviations. STR depends on that, since with three letters it
    // is too short for the second pass.
    const std::string u = upperAscii(name);
    for (const FnInfo& f : kFunctions)
        if (u == f.name)
            return &f;
    if (u.size() < 4)
        return nullptr;
    const FnInfo* found = nullptr;
    // SUBS finds SUBSTR this way. A name longer than the entry, such as UPPERX, fails at the
    // entry's closing zero.
    for (const FnInfo& f : kFunctions)
        if (std::strncmp(f.name, u.c_str(), u.size()) == 0) {
            if (found)
                return nullptr;   // two functions begin so
            found = &f;
        }
    return found;
}

// ------------------------------------------------------------------ tokens

enum class Tok { End, Name, Text, Number, LParen, RParen, Comma, Plus, Minus, Star, Slash, Eq, EqEq, Ne, Lt, Le,
                 Gt, Ge, Not, And, Or, True, False, Null };

// The position in at counts from 0; messages add 1 to it so that they count characters from 1.
struct Token {
    Tok kind = Tok::End;
    std::string text;
    double number = 0;
    size_t at = 0;
};

// Holds only a reference to the text, which has to outlive the lexer. Once the end is reached,
// next() keeps returning End tokens without moving, so the parser may look at the end more than
// once.
class Lexer {
public:
    explicit Lexer(const std::string& s) : s_(s) {}

    Token next()
    {
        // Only blanks and tabs separate tokens; a line break falls through to the refusal at the
        // bottom.
        while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\t'))
            ++pos_;
        Token t;
        t.at = pos_;
        if (pos_ >= s_.size())
            return t;
        const char c = s_[pos_];
        auto single = [&](Tok k) {
            ++pos_;
            t.kind = k;
            return t;
        };
        // AND, OR and NOT are operators even without dots, so a field with one of these names
        // cannot be reached. Bare T, F and NULL stay ordinary names; only their dotted forms are
        // constants.
        if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
            size_t e = pos_;
            while (e < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[e])) || s_[e] == '_'))
                ++e;
            t.text = s_.substr(pos_, e - pos_);
            pos_ = e;
            const std::string u = upperAscii(t.text);
            t.kind = u == "AND" ? Tok::And : u == "OR" ? Tok::Or : u == "NOT" ? Tok::Not : Tok::Name;
            return t;
        }
        // Has to come before the number test, which accepts a leading dot as well. The letter
        // after the dot tells .T. from .5.
        if (c == '.' && pos_ + 1 < s_.size() && std::isalpha(static_cast<unsigned char>(s_[pos_ + 1]))) {
            const size_t close = s_.find('.', pos_ + 1);
            if (close == std::string::npos)
                refuse("a word starting with a dot is not ended at character " + std::to_string(pos_ + 1));
            const std::string word = upperAscii(s_.substr(pos_ + 1, close - pos_ - 1));
            pos_ = close + 1;
            if (word == "T" || word == "Y")
                t.kind = Tok::True;
            else if (word == "F" || word == "N")
                t.kind = Tok::False;
            else if (word == "AND")
                t.kind = Tok::And;
            else if (word == "OR")
                t.kind = Tok::Or;
            else if (word == "NOT")
                t.kind = Tok::Not;
            else if (word == "NULL")
                t.kind = Tok::Null;
            else
                refuse("." + word + ". is not understood");
            return t;
        }
        if (std::isdigit(static_cast<unsigned char>(c)) || c == '.') {
            size_t e = pos_;
            while (e < s_.size() && (std::isdigit(static_cast<unsigned char>(s_[e])) || s_[e] == '.'))
                ++e;
            const std::string digits = s_.substr(pos_, e - pos_);
            double v = 0;
            // The loop above takes any run of digits and dots, and the conversion must then use
            // all of it. 1.2.3 stops after 1.2 and is refused, as is a lone dot.
            auto res = std::from_chars(digits.data(), digits.data() + digits.size(), v);
            if (res.ec != std::errc() || res.ptr != digits.data() + digits.size())
                refuse("the number " + digits + " is not understood");
            pos_ = e;
            t.kind = Tok::Number;
            t.number = v;
            return t;
        }
        // There is no escape character. Text that contains one kind of quote is written with
        // another pair, as in [it's].
        if (c == '"' || c == '\'' || c == '[') {
            const char close = c == '[' ? ']' : c;
            const size_t end = s_.find(close, pos_ + 1);
            if (end == std::string::npos)
                refuse("the text starting at character " + std::to_string(pos_ + 1) + " is not closed");
            t.kind = Tok::Text;
            t.text = s_.substr(pos_ + 1, end - pos_ - 1);
            pos_ = end + 1;
            return t;
        }
        // Checks the length before looking ahead, so an operator at the very end of the text is
        // read as the single-character one.
        auto two = [&](char second) { return pos_ + 1 < s_.size() && s_[pos_ + 1] == second; };
        switch (c) {
        case '(': return single(Tok::LParen);
        case ')': return single(Tok::RParen);
        case ',': return single(Tok::Comma);
        case '+': return single(Tok::Plus);
        case '-': return single(Tok::Minus);
        case '*': return single(Tok::Star);
        case '/': return single(Tok::Slash);
        case '#': return single(Tok::Ne);
        case '=':
            if (two('=')) {
                pos_ += 2;
                t.kind = Tok::EqEq;
                return t;
            }
            return single(Tok::Eq);
        case '!':
            if (two('=')) {
                pos_ += 2;
                t.kind = Tok::Ne;
                return t;
            }
            return single(Tok::Not);
        case '<':
            // The second character is read before pos_ moves past both; after the move the same
            // index would look at the wrong place.
            if (two('>') || two('=')) {
                t.kind = s_[pos_ + 1] == '>' ? Tok::Ne : Tok::Le;
                pos_ += 2;
                return t;
            }
            return single(Tok::Lt);
        case '>':
            if (two('=')) {
                pos_ += 2;
                t.kind = Tok::Ge;
                return t;
            }
            return single(Tok::Gt);
        default:
            refuse(std::string("the character '") + c + "' at " + std::to_string(pos_ + 1) + " is not understood");
        }
    }

private:
    const std::string& s_;
    size_t pos_ = 0;
};

} // namespace

// ------------------------------------------------------------------- nodes

struct IndexExpression::Node {
    // Deleted is an operation of its own because it has no argument, while the Evaluator's call()
    // begins by evaluating the first one.
    enum class Op { Field, Literal, Deleted, Call, Concat, Arith, Compare, And, Or, Not };
    Op op = Op::Literal;
    Type type = Type::Text;
    size_t width = 0;        // text: the widest it can be
    bool variable = false;   // text: narrower on some rows
    // True when some row may give null. On the root node it adds a leading byte to the key, so it
    // affects key length as well as values.
    bool nullable = false;
    // A copy, so that evaluation needs no lookup by name for each record.
    FieldDesc field;         // Field
    Value literal;           // Literal
    Fn fn = Fn::Upper;       // Call
    Tok oper = Tok::Plus;    // Arith and Compare
    // Operands in written order, left first. Each node owns its children, so releasing the root
    // releases the tree.
    std::vector<std::unique_ptr<Node>> args;
    // Numbers written out in a call (LEFT's count, STR's width ...).
    int n1 = 0, n2 = 0;
    char pad = ' ';
};

namespace {

using ExprNode = IndexExpression::Node;
using NodePtr = std::unique_ptr<ExprNode>;

// A recursive descent parser with one token of lookahead in tok_. Each level calls the next
// tighter one: OR, AND, NOT, comparison, plus and minus, times and divide, sign, and last a single
// value. Each method leaves tok_ on the first token it did not use. The context is held by
// reference and read only while parsing.
class Parser {
public:
    Parser(const std::string& text, const ExpressionContext& ctx) : lexer_(text), ctx_(ctx) { advance(); }

    // Checking for End catches leftovers that no level could take, such as the second name in "A
    // B".
    NodePtr parse()
    {
        NodePtr n = parseOr();
        if (tok_.kind != Tok::End)
            refuse("the expression goes on where it should end, at character " + std::to_string(tok_.at + 1));
        return n;
    }

private:
    void advance() { tok_ = lexer_.next(); }
    void expect(Tok kind, const char* what)
    {
        if (tok_.kind != kind)
            refuse(std::string("a ") + what + " is missing at character " + std::to_string(tok_.at + 1));
        advance();
    }

    static NodePtr make(ExprNode::Op op, Type type)
    {
        auto n = std::make_unique<ExprNode>();
        n->op = op;
        n->type = type;
        return n;
    }

    static void needLogical(const ExprNode& n, const char* where)
    {
        if (n.type != Type::Logical)
            refuse(std::string(where) + " needs a logical value, not " + typeName(n.type));
    }

    // With no OR present, the node from below passes through with its type untouched, which is how
    // a text or number key gets out of this chain. The logical check therefore belongs inside the
    // loop.
    NodePtr parseOr()
    {
        NodePtr left = parseAnd();
        while (tok_.kind == Tok::Or) {
            advance();
            NodePtr right = parseAnd();
            needLogical(*left, "OR");
            needLogical(*right, "OR");
            left = combine(ExprNode::Op::Or, std::move(left), std::move(right));
        }
        return left;
    }

    NodePtr parseAnd()
    {
        NodePtr left = parseNot();
        while (tok_.kind == Tok::And) {
            advance();
            NodePtr right = parseNot();
            needLogical(*left, "AND");
            needLogical(*right, "AND");
            left = combine(ExprNode::Op::And, std::move(left), std::move(right));
        }
        return left;
    }

    static NodePtr combine(ExprNode::Op op, NodePtr left, NodePtr right)
    {
        NodePtr n = make(op, Type::Logical);
        n->nullable = left->nullable || right->nullable;
        n->args.push_back(std::move(left));
        n->args.push_back(std::move(right));
        return n;
    }

    // NOT binds more loosely than a comparison, so NOT A = B means NOT (A = B). Calling itself
    // allows it to be repeated.
    NodePtr parseNot()
    {
        if (tok_.kind == Tok::Not) {
            advance();
            NodePtr arg = parseNot();
            needLogical(*arg, "NOT");
            NodePtr n = make(ExprNode::Op::Not, Type::Logical);
            n->nullable = arg->nullable;
            n->args.push_back(std::move(arg));
            return n;
        }
        return parseCompare();
    }

    // Takes at most one comparison. In A = B = C the second sign is left in tok_ and refused by
    // whichever caller expects an end, a comma or a bracket there.
    NodePtr parseCompare()
    {
        NodePtr left = parseAdd();
        const Tok op = tok_.kind;
        if (op != Tok::Eq && op != Tok::EqEq && op != Tok::Ne && op != Tok::Lt && op != Tok::Le && op != Tok::Gt
            && op != Tok::Ge)
            return left;
        advance();
        NodePtr right = parseAdd();
        // Integer and number mix freely because both are evaluated as doubles. A date and a
        // datetime count as different types and are refused.
        const bool comparable = left->type == right->type || (isNumeric(left->type) && isNumeric(right->type));
        if (!comparable)
            refuse(std::string("cannot compare ") + typeName(left->type) + " with " + typeName(right->type));
        // Evaluator::compare() only tells equal from unequal for logical values, so an ordering
        // would have no meaning.
        if (left->type == Type::Logical && op != Tok::Eq && op != Tok::EqEq && op != Tok::Ne)
            refuse("logical values are only compared for equality");
        NodePtr n = make(ExprNode::Op::Compare, Type::Logical);
        n->oper = op;
        n->nullable = left->nullable || right->nullable;
        n->args.push_back(std::move(left));
        n->args.push_back(std::move(right));
        return n;
    }

    NodePtr parseAdd()
    {
        NodePtr left = parseMul();
        while (tok_.kind == Tok::Plus || tok_.kind == Tok::Minus) {
            const Tok op = tok_.kind;
            advance();
            NodePtr right = parseMul();
            // Widths add up: a 10-character field plus a 20-character one gives a 30-byte key. If
            // either side can be narrower, so can the result. Text with a minus goes on to
            // arith(), which refuses it.
            if (op == Tok::Plus && left->type == Type::Text && right->type == Type::Text) {
                NodePtr n = make(ExprNode::Op::Concat, Type::Text);
                n->width = left->width + right->width;
                n->variable = left->variable || right->variable;
                n->nullable = left->nullable || right->nullable;
                n->args.push_back(std::move(left));
                n->args.push_back(std::move(right));
                left = std::move(n);
                continue;
            }
            left = arith(op, std::move(left), std::move(right));
        }
        return left;
    }

    NodePtr parseMul()
    {
        NodePtr left = parseUnary();
        while (tok_.kind == Tok::Star || tok_.kind == Tok::Slash) {
            const Tok op = tok_.kind;
            advance();
            left = arith(op, std::move(left), parseUnary());
        }
        return left;
    }

    // The result is a Number even for two integers, so its key is an 8-byte double and not a
    // 4-byte integer.
    static NodePtr arith(Tok op, NodePtr left, NodePtr right)
    {
        if (!isNumeric(left->type) || !isNumeric(right->type))
            refuse(std::string("cannot use ") + (op == Tok::Plus ? "+" : op == Tok::Minus ? "-" : op == Tok::Star ? "*" : "/")
                   + " on " + typeName(left->type) + " and " + typeName(right->type));
        NodePtr n = make(ExprNode::Op::Arith, Type::Number);
        n->oper = op;
        n->nullable = left->nullable || right->nullable;
        n->args.push_back(std::move(left));
        n->args.push_back(std::move(right));
        return n;
    }

    NodePtr parseUnary()
    {
        if (tok_.kind == Tok::Minus) {
            advance();
            NodePtr arg = parseUnary();
            if (!isNumeric(arg->type))
                refuse(std::string("cannot negate ") + typeName(arg->type));
            // Folding the sign into the literal keeps -5 a literal. constant() then sees the
            // negative value and refuses it as out of range, and not as something that was not
            // written out.
            if (arg->op == ExprNode::Op::Literal) {
                arg->literal.number = -arg->literal.number;
                arg->type = Type::Number;
                return arg;
            }
            // Any other operand is negated as zero minus the value, so the Evaluator needs no
            // operation for it.
            NodePtr zero = make(ExprNode::Op::Literal, Type::Number);
            return arith(Tok::Minus, std::move(zero), std::move(arg));
        }
        if (tok_.kind == Tok::Plus) {
            advance();
            return parseUnary();
        }
        return parsePrimary();
    }

    NodePtr parsePrimary()
    {
        // Has to be a copy, because advance() overwrites tok_ while the text and number are still
        // needed.
        const Token t = tok_;
        switch (t.kind) {
        case Tok::Text: {
            advance();
            NodePtr n = make(ExprNode::Op::Literal, Type::Text);
            n->literal.text = t.text;
            n->width = t.text.size();
            return n;
        }
        case Tok::Number: {
            advance();
            NodePtr n = make(ExprNode::Op::Literal, Type::Number);
            n->literal.number = t.number;
            return n;
        }
        case Tok::True:
        case Tok::False: {
            advance();
            NodePtr n = make(ExprNode::Op::Literal, Type::Logical);
            n->literal.logical = t.kind == Tok::True;
            return n;
        }
        case Tok::Null:
            refuse(".NULL. cannot be part of an index expression");
        // Brackets leave no node behind; they only start again at the loosest level. A bracketed
        // field is therefore still a plain field to plainField().
        case Tok::LParen: {
            advance();
            NodePtr n = parseOr();
            expect(Tok::RParen, "closing bracket");
            return n;
        }
        // Only an opening bracket makes a name a function, so a field called LEFT can still be
        // used by its name.
        case Tok::Name:
            advance();
            if (tok_.kind == Tok::LParen)
                return parseCall(t.text);
            return fieldNode(t.text);
        case Tok::End:
            refuse("the expression ends too soon");
        default:
            refuse("something is missing before character " + std::to_string(t.at + 1));
        }
    }

    // Short names are searched first, so a long name equal to another field's short name does not
    // hide that field. longNames runs parallel to the layout's fields: a position found there is
    // used directly as the field's index. Case is ignored, and the hidden null-flags field cannot
    // be named.
    NodePtr fieldNode(const std::string& name)
    {
        const RecordLayout& layout = *ctx_.layout;
        int index = -1;
        for (size_t i = 0; i < layout.fields.size() && index < 0; ++i)
            if (layout.fields[i].type != FieldType::NullFlags && upperAscii(layout.fields[i].name) == upperAscii(name))
                index = int(i);
        for (size_t i = 0; i < ctx_.longNames.size() && index < 0; ++i)
            if (!ctx_.longNames[i].empty() && upperAscii(ctx_.longNames[i]) == upperAscii(name))
                index = int(i);
        if (index < 0)
            refuse("the table has no field " + name);
        const FieldDesc& f = layout.fields[size_t(index)];
        NodePtr n = make(ExprNode::Op::Field, Type::Text);
        n->field = f;
        n->nullable = f.nullBit >= 0;
        // Fixes the type the rest of the expression is checked against. A varchar is marked
        // variable since its rows may hold less than the full length; a character field always
        // gives its full length, blanks included.
        switch (f.type) {
        case FieldType::Character:
            n->width = f.length;
            break;
        case FieldType::Varchar:
            n->width = f.length;
            n->variable = true;
            break;
        case FieldType::Numeric:
        case FieldType::Float:
        case FieldType::Double:
        case FieldType::Currency:
            n->type = Type::Number;
            break;
        case FieldType::Integer:
            n->type = Type::Integer;
            break;
        case FieldType::Date:
            n->type = Type::Date;
            break;
        case FieldType::DateTime:
            n->type = Type::DateTime;
            break;
        case FieldType::Logical:
            n->type = Type::Logical;
            break;
        default:
            refuse("the field " + f.name + " is of a type no key is built from");
        }
        return n;
    }

    // A number written out as an argument (it fixes the key's width).
    static int constant(const ExprNode& n, const char* fn, const char* what)
    {
        // Key width has to be known before any record is read, so counts must be literals.
        // LEFT(NAME, 2+1) is refused although its value is fixed, because 2+1 is an arithmetic
        // node. Whole numbers from 0 to 1000 pass; 2.5 does not.
        if (n.op != ExprNode::Op::Literal || !isNumeric(n.type))
            refuse(std::string(fn) + "() needs its " + what + " written out as a number");
        if (n.literal.number < 0 || n.literal.number > 1000 || n.literal.number != std::floor(n.literal.number))
            refuse(std::string(fn) + "() has an impossible " + what);
        return int(n.literal.number);
    }

    // Called with tok_ on the opening bracket. Arguments are parsed first, then their count is
    // checked, and only then does the switch look at types and work out the width.
    NodePtr parseCall(const std::string& name)
    {
        const FnInfo* info = findFunction(name);
        if (!info)
            refuse("the function " + upperAscii(name) + "() is not one this program knows");
        advance();   // (
        std::vector<NodePtr> args;
        if (tok_.kind != Tok::RParen) {
            for (;;) {
                args.push_back(parseOr());
                if (tok_.kind != Tok::Comma)
                    break;
                advance();
            }
        }
        expect(Tok::RParen, "closing bracket");
        // Taken from the table, so a call written in short form is reported under the full name.
        const char* fname = info->name;
        if (int(args.size()) < info->minArgs || int(args.size()) > info->maxArgs)
            refuse(std::string(fname) + "() takes " + std::to_string(info->minArgs)
                   + (info->maxArgs != info->minArgs ? " to " + std::to_string(info->maxArgs) : std::string())
                   + " values, not " + std::to_string(args.size()));
        NodePtr n = make(ExprNode::Op::Call, Type::Text);
        n->fn = info->fn;
        for (const NodePtr& a : args)
            n->nullable = n->nullable || a->nullable;
        auto needText = [&](size_t i) {
            if (args[i]->type != Type::Text)
                refuse(std::string(fname) + "() needs text, not " + typeName(args[i]->type));
        };
        // Stays null only for DELETED(), the one function that takes no arguments; the other cases
        // rely on the count check above.
        const ExprNode* a0 = args.empty() ? nullptr : args[0].get();
        switch (info->fn) {
        case Fn::Upper:
        case Fn::Lower:
            needText(0);
            n->width = a0->width;
            n->variable = a0->variable;
            break;
        // Trimming can only shorten, so the argument's width remains the upper limit, and the
        // result varies from row to row.
        case Fn::AllTrim:
        case Fn::LTrim:
        case Fn::RTrim:
            needText(0);
            n->width = a0->width;
            n->variable = true;
            break;
        case Fn::Left:
        case Fn::Right:
            needText(0);
            n->n1 = constant(*args[1], fname, "length");
            // The result cannot be wider than its source: 3 characters of a 10-wide field give 3,
            // and 50 give 10.
            n->width = std::min<size_t>(size_t(n->n1), a0->width);
            n->variable = a0->variable;
            break;
        case Fn::Substr: {
            needText(0);
            n->n1 = constant(*args[1], fname, "start");
            if (n->n1 < 1)
                refuse("SUBSTR() starts at character 1 or later");
            // Counts what is left from the start position on. For a 10-wide argument, start 4
            // leaves 7 characters, and a length of 5 then gives width 5. Start 11 leaves none,
            // which compile() refuses if it is the whole key.
            const size_t rest = a0->width >= size_t(n->n1) ? a0->width - size_t(n->n1) + 1 : 0;
            n->n2 = args.size() > 2 ? constant(*args[2], fname, "length") : int(rest);
            n->width = std::min<size_t>(size_t(n->n2), rest);
            n->variable = a0->variable;
            break;
        }
        case Fn::PadL:
        case Fn::PadR:
            needText(0);
            n->n1 = constant(*args[1], fname, "length");
            if (args.size() > 2) {
                // Only the first character of the padding text is used. It has to be a literal
                // because it is stored in the node for all records.
                if (args[2]->op != ExprNode::Op::Literal || args[2]->type != Type::Text || args[2]->literal.text.empty())
                    refuse(std::string(fname) + "() needs its padding written out as text");
                n->pad = args[2]->literal.text[0];
            }
            n->width = size_t(n->n1);
            break;
        case Fn::Str:
            if (!isNumeric(a0->type))
                refuse("STR() needs a number, not " + std::string(typeName(a0->type)));
            n->n1 = args.size() > 1 ? constant(*args[1], fname, "length") : 10;
            n->n2 = args.size() > 2 ? constant(*args[2], fname, "decimals") : 0;
            if (n->n1 < 1 || n->n1 > 255)
                refuse("STR() has an impossible length");
            // Keeps the printed number within strText()'s buffer, as constant() alone would let
            // 1000 decimals through.
            n->n2 = std::min(n->n2, 18);
            n->width = size_t(n->n1);
            break;
        case Fn::Dtos:
            if (a0->type != Type::Date && a0->type != Type::DateTime)
                refuse("DTOS() needs a date, not " + std::string(typeName(a0->type)));
            n->width = 8;
            break;
        case Fn::Ttoc:
            if (a0->type != Type::Date && a0->type != Type::DateTime)
                refuse("TTOC() needs a datetime, not " + std::string(typeName(a0->type)));
            if (constant(*args[1], fname, "format") != 1)
                refuse("TTOC() is understood with the format 1 only");
            // Eight characters of date and six of time, with nothing between them.
            n->width = 14;
            break;
        case Fn::Bintoc:
            if (!isNumeric(a0->type))
                refuse("BINTOC() needs a number, not " + std::string(typeName(a0->type)));
            n->n1 = args.size() > 1 ? constant(*args[1], fname, "size") : 4;
            if (n->n1 != 1 && n->n1 != 2 && n->n1 != 4)
                refuse("BINTOC() is understood with the sizes 1, 2 and 4 only");
            n->width = size_t(n->n1);
            break;
        case Fn::Deleted:
            n->type = Type::Logical;
            break;
        // EMPTY() and ISNULL() give a definite answer for a null argument too, so the nullable
        // mark copied from the argument is taken off again.
        case Fn::Empty:
            n->type = Type::Logical;
            n->nullable = false;
            break;
        case Fn::IsNull:
            n->type = Type::Logical;
            n->nullable = false;
            break;
        }
        // Moved last, because needText() and the checks above still index into args.
        n->args = std::move(args);
        if (n->fn == Fn::Deleted) {
            n->op = ExprNode::Op::Deleted;
        }
        return n;
    }

    Lexer lexer_;
    const ExpressionContext& ctx_;
    Token tok_;
};

// -------------------------------------------------------------- evaluation

struct Evaluator {
    // All three are borrowed for a single evaluation. record points at the start of the whole
    // record, at the deletion flag, and not at the first field.
    const RecordLayout& layout;
    const dbf::TextCodec& codec;
    const uint8_t* record;

    void eval(const ExprNode& n, Value& out) const
    {
        // Only the null flag is reset here. The caller may pass a used Value, so each case must
        // set the member that its own type is read from.
        out.null = false;
        switch (n.op) {
        case ExprNode::Op::Literal:
            out = n.literal;
            return;
        case ExprNode::Op::Deleted:
            out.logical = record[0] == dbf::kDeletedFlag;
            return;
        case ExprNode::Op::Field:
            field(n, out);
            return;
        // The left side is built directly in out and the right side appended, so a chain like
        // A+B+C grows one string. Parts are not padded: a varchar holding "AB" plus "CD" gives
        // "ABCD", however wide the varchar is. One null part makes the whole null.
        case ExprNode::Op::Concat: {
            eval(*n.args[0], out);
            Value right;
            eval(*n.args[1], right);
            out.null = out.null || right.null;
            out.text += right.text;
            return;
        }
        case ExprNode::Op::Arith: {
            Value right;
            eval(*n.args[0], out);
            eval(*n.args[1], right);
            out.null = out.null || right.null;
            switch (n.oper) {
            case Tok::Plus: out.number += right.number; break;
            case Tok::Minus: out.number -= right.number; break;
            case Tok::Star: out.number *= right.number; break;
            // Dividing by zero gives 0, so the row still gets an ordinary finite key.
            default: out.number = right.number == 0 ? 0 : out.number / right.number; break;
            }
            return;
        }
        case ExprNode::Op::Compare:
            compare(n, out);
            return;
        case ExprNode::Op::And:
        case ExprNode::Op::Or: {
            Value right;
            eval(*n.args[0], out);
            eval(*n.args[1], right);
            // Null counts as false before the two sides are joined, so null OR true is true and
            // the result is not null. Both sides are evaluated regardless of the first.
            const bool a = !out.null && out.logical, b = !right.null && right.logical;
            out.null = false;
            out.logical = n.op == ExprNode::Op::And ? a && b : a || b;
            return;
        }
        case ExprNode::Op::Not:
            eval(*n.args[0], out);
            // Reads the null flag before the next line clears it. The negation of null is false
            // and not true, so such a row does not pass a condition.
            out.logical = !out.null && !out.logical;
            out.null = false;
            return;
        case ExprNode::Op::Call:
            call(n, out);
            return;
        }
    }

    void field(const ExprNode& n, Value& out) const
    {
        const FieldDesc& f = n.field;
        // Emptying the members keeps a parent node from working with values left in out by an
        // earlier evaluation.
        if (f.nullBit >= 0 && dbf::nullBitSet(layout, record, f.nullBit)) {
            out.null = true;
            out.text.clear();
            out.number = 0;
            out.day = out.ms = 0;
            out.logical = false;
            return;
        }
        const uint8_t* p = record + f.offset;
        switch (f.type) {
        case FieldType::Character:
            out.text.assign(reinterpret_cast<const char*>(p), f.length);
            return;
        case FieldType::Varchar: {
            size_t len = f.length;
            // When the bit is set, the field's last byte holds the length in use: "ABC" in a
            // 10-byte field stores 3 there. When it is clear, the field is full and the last byte
            // is text. The limit keeps a damaged length byte from reading beyond the field.
            if (f.varLengthBit >= 0 && dbf::nullBitSet(layout, record, f.varLengthBit))
                len = std::min<size_t>(p[f.length - 1], f.length);
            out.text.assign(reinterpret_cast<const char*>(p), len);
            return;
        }
        case FieldType::Date:
            out.day = int64_t(dayOfDateText(p));
            return;
        case FieldType::DateTime: {
            // Two little-endian 32-bit numbers, the Julian day and then the milliseconds. A day of
            // 0 or less makes the whole value empty, and a time outside one day (86400000 ms) is
            // taken as midnight.
            const int32_t day = int32_t(getLE32(p)), ms = int32_t(getLE32(p + 4));
            out.day = day > 0 ? day : 0;
            out.ms = day > 0 && ms > 0 && ms < 86400000 ? ms : 0;
            return;
        }
        case FieldType::Logical:
            out.logical = p[0] == 'T' || p[0] == 't' || p[0] == 'Y' || p[0] == 'y';
            return;
        default:
            // The types that remain are the numeric ones, since fieldNode() has refused the
            // others.
            out.number = numberOfField(f, record);
            return;
        }
    }

    // Treats the shorter text as if it were filled up with blanks, so "AB" equals "AB  ". Bytes
    // compare as unsigned, otherwise characters above 127 would sort before the letters.
    static int compareText(const std::string& a, const std::string& b)
    {
        const size_t n = std::max(a.size(), b.size());
        for (size_t i = 0; i < n; ++i) {
            const uint8_t x = i < a.size() ? uint8_t(a[i]) : uint8_t(' ');
            const uint8_t y = i < b.size() ? uint8_t(b[i]) : uint8_t(' ');
            if (x != y)
                return x < y ? -1 : 1;
        }
        return 0;
    }

    void compare(const ExprNode& n, Value& out) const
    {
        Value a, b;
        eval(*n.args[0], a);
        eval(*n.args[1], b);
        out.null = a.null || b.null;
        out.text.clear();
        if (out.null) {
            out.logical = false;
            return;
        }
        int c = 0;
        const Type t = n.args[0]->type;
        if (t == Type::Text) {
            // The exact comparison does count trailing blanks and length, so a padded "AB  " does
            // not match "AB".
            if (n.oper == Tok::EqEq) {
                out.logical = a.text == b.text;
                return;
            }
            // SET EXACT OFF: = stops at the end of the right side.
            if ((n.oper == Tok::Eq || n.oper == Tok::Ne) && b.text.size() < a.text.size())
                a.text.resize(b.text.size());
            // Only the left side has been cut. "ABC" = "AB" therefore holds, while "AB" = "ABC"
            // fails because a blank is compared with C.
            c = compareText(a.text, b.text);
        } else if (isNumeric(t)) {
            c = a.number < b.number ? -1 : (a.number > b.number ? 1 : 0);
        } else if (t == Type::Logical) {
            c = a.logical == b.logical ? 0 : 1;
        } else {
            // Day and time are joined into one number, the same form key() encodes.
            const double x = dateTimeValue(a.day, a.ms), y = dateTimeValue(b.day, b.ms);
            c = x < y ? -1 : (x > y ? 1 : 0);
        }
        switch (n.oper) {
        case Tok::Eq:
        case Tok::EqEq: out.logical = c == 0; break;
        case Tok::Ne: out.logical = c != 0; break;
        case Tok::Lt: out.logical = c < 0; break;
        case Tok::Le: out.logical = c <= 0; break;
        case Tok::Gt: out.logical = c > 0; break;
        default: out.logical = c >= 0; break;
        }
    }

    void call(const ExprNode& n, Value& out) const
    {
        // Handled ahead of the others because the null exit further down would swallow the very
        // case these two have to answer.
        if (n.fn == Fn::Empty || n.fn == Fn::IsNull) {
            Value a;
            eval(*n.args[0], a);
            out = Value{};
            if (n.fn == Fn::IsNull) {
                out.logical = a.null;
                return;
            }
            // Leaves the false from the fresh Value, so EMPTY() of a null is false.
            if (a.null)
                return;
            switch (n.args[0]->type) {
            case Type::Text:
                out.logical = a.text.find_first_not_of(' ') == std::string::npos;
                return;
            case Type::Number:
            case Type::Integer: out.logical = a.number == 0; return;
            case Type::Date:
            case Type::DateTime: out.logical = a.day == 0 && a.ms == 0; return;
            case Type::Logical: out.logical = !a.logical; return;
            }
            return;
        }
        // The first argument is evaluated into out and then changed in place. The further ones are
        // never evaluated: parseCall() has already put their values into n1, n2 and pad. A null
        // argument gives a null result.
        eval(*n.args[0], out);
        if (out.null) {
            out.text.clear();
            return;
        }
        std::string& s = out.text;
        switch (n.fn) {
        case Fn::Upper:
            // Goes through the codec so that accented letters follow the table's code page. Each
            // byte maps to one byte, so the width worked out earlier still holds.
            for (char& c : s)
                c = static_cast<char>(codec.upper(static_cast<uint8_t>(c)));
            return;
        case Fn::Lower:
            for (char& c : s)
                c = static_cast<char>(codec.lower(static_cast<uint8_t>(c)));
            return;
        case Fn::AllTrim:
        case Fn::LTrim:
        case Fn::RTrim: {
            // b and e close in from both ends, and each one-sided trim skips one loop. On text of
            // blanks only they meet, and the result is empty.
            size_t b = 0, e = s.size();
            if (n.fn != Fn::RTrim)
                while (b < e && s[b] == ' ')
                    ++b;
            if (n.fn != Fn::LTrim)
                while (e > b && s[e - 1] == ' ')
                    --e;
            s = s.substr(b, e - b);
            return;
        }
        case Fn::Left:
            if (s.size() > size_t(n.n1))
                s.resize(size_t(n.n1));
            return;
        case Fn::Right:
            if (s.size() > size_t(n.n1))
                s.erase(0, s.size() - size_t(n.n1));
            return;
        case Fn::Substr:
            // The guard is needed because a trimmed argument can be shorter than the start
            // position, and std::string::substr throws when it starts beyond the end. "ABCDE" from
            // 2 for 3 gives "BCD".
            s = size_t(n.n1) > s.size() ? std::string() : s.substr(size_t(n.n1) - 1, size_t(n.n2));
            return;
        case Fn::PadL:
        case Fn::PadR:
            // Text that is too long loses its right end in both functions: PADL("ABCDE", 3) gives
            // "ABC".
            if (s.size() >= size_t(n.n1))
                s.resize(size_t(n.n1));
            else if (n.fn == Fn::PadL)
                s.insert(0, size_t(n.n1) - s.size(), n.pad);
            else
                s.append(size_t(n.n1) - s.size(), n.pad);
            return;
        case Fn::Str:
            s = strText(out.number, n.n1, n.n2);
            return;
        case Fn::Dtos: {
            uint8_t buf[8];
            // Day 0 stands for an empty date here but is a real day to QDate, so it is passed on
            // as a null date instead.
            dbf::formatDate(out.day > 0 ? QDate::fromJulianDay(out.day) : QDate(), buf);
            s.assign(reinterpret_cast<const char*>(buf), 8);
            return;
        }
        case Fn::Ttoc: {
            // An empty datetime still fills the full 14 characters, which the fixed key width
            // expects.
            if (out.day <= 0) {
                s.assign(14, ' ');
                return;
            }
            uint8_t buf[8];
            dbf::formatDate(QDate::fromJulianDay(out.day), buf);
            // Parts of a second are dropped, not rounded. 45296789 ms becomes 45296 seconds, which
            // is written as 123456.
            const int64_t secs = std::clamp<int64_t>(out.ms / 1000, 0, 86399);
            const int parts[3] = {int(secs / 3600), int(secs / 60 % 60), int(secs % 60)};
            s.assign(reinterpret_cast<const char*>(buf), 8);
            for (int p : parts) {
                s.push_back(char('0' + p / 10));
                s.push_back(char('0' + p % 10));
            }
            return;
        }
        case Fn::Bintoc: {
            const double r = std::round(out.number);
            // Limited before the cast, because converting a double outside the range of int64_t is
            // undefined behaviour.
            const int64_t v = std::isfinite(r) ? static_cast<int64_t>(std::clamp(r, -9.2e18, 9.2e18)) : 0;
            s.clear();
            if (n.n1 == 1) {
                // Flipping the sign bit makes signed numbers sort correctly as unsigned bytes: -1
                // becomes 0x7F, 0 becomes 0x80 and 1 becomes 0x81. The wider sizes do the same and
                // put the high byte first.
                s.push_back(static_cast<char>(static_cast<uint8_t>(v) ^ 0x80));
            } else if (n.n1 == 2) {
                const uint16_t u = static_cast<uint16_t>(static_cast<uint16_t>(v) ^ 0x8000);
                s.push_back(static_cast<char>(u >> 8));
                s.push_back(static_cast<char>(u));
            } else {
                uint8_t b[4];
                putBE32(b, static_cast<uint32_t>(v) ^ 0x80000000u);
                s.assign(reinterpret_cast<const char*>(b), 4);
            }
            return;
        }
        default:
            return;
        }
    }
};

// Gives the key form for a value that is computed and not read from a field. Text gets no length
// here, since that depends on the expression; valueKeyLength() supplies it from the root's width.
// Dates and datetimes are stored as doubles.
KeySpec specOfType(Type type)
{
    KeySpec s;
    s.trail = 0;
    switch (type) {
    case Type::Text:
        s.kind = KeyKind::Text;
        s.fieldType = FieldType::Character;
        s.trail = ' ';
        break;
    case Type::Number:
        s.kind = KeyKind::Double;
        s.fieldType = FieldType::Double;
        s.length = 8;
        break;
    case Type::Integer:
        s.kind = KeyKind::Integer;
        s.fieldType = FieldType::Integer;
        s.length = 4;
        break;
    case Type::Date:
        s.kind = KeyKind::Double;
        s.fieldType = FieldType::Date;
        s.length = 8;
        break;
    case Type::DateTime:
        s.kind = KeyKind::Double;
        s.fieldType = FieldType::DateTime;
        s.length = 8;
        break;
    case Type::Logical:
        s.kind = KeyKind::Logical;
        s.fieldType = FieldType::Logical;
        s.length = 1;
        break;
    }
    return s;
}

} // namespace

// Defined in this file because releasing the tree needs the full definition of Node.
IndexExpression::~IndexExpression() = default;

// Either returns a complete expression or throws; there is no half-built result. The layout is
// copied so that keys can be built after the context's layout is gone.
std::shared_ptr<const IndexExpression> IndexExpression::compile(const std::string& text,
                                                                const ExpressionContext& context)
{
    if (!context.layout || !context.codec)
        refuse("no table to read the expression against");
    std::string trimmed = text;
    // Trailing blanks and zero bytes are cut first, so text taken from a fixed-size, padded area
    // compiles as well. The trimmed form is the one kept in text_.
    while (!trimmed.empty() && (trimmed.back() == ' ' || trimmed.back() == '\0'))
        trimmed.pop_back();
    if (trimmed.find_first_not_of(' ') == std::string::npos)
        refuse("the expression is empty");
    std::shared_ptr<IndexExpression> e(new IndexExpression());
    e->text_ = trimmed;
    e->root_ = Parser(trimmed, context).parse();
    // A lone integer field keeps the integer key a tag on it has; any other
    // integer value is a number.
    if (e->root_->type == Type::Integer && e->root_->op != ExprNode::Op::Field)
        e->root_->type = Type::Number;
    e->layout_ = *context.layout;
    e->codec_ = context.codec;
    // Runs after the root's type is final, because the key length depends on it. Only text needs
    // the check; the longest other key is 8 bytes plus the null byte.
    if (e->root_->type == Type::Text && e->naturalKeyLength() > kLongestKey)
        refuse("its keys would be " + std::to_string(e->naturalKeyLength()) + " bytes long, more than "
               + std::to_string(kLongestKey));
    if (e->root_->type == Type::Text && e->root_->width == 0)
        refuse("its keys would be empty");
    return e;
}

// Goes through the same checks as a key and then insists on a logical result, which is what
// isTrue() reads.
std::shared_ptr<const IndexExpression> IndexExpression::compileCondition(const std::string& text,
                                                                         const ExpressionContext& context)
{
    auto e = compile(text, context);
    if (e->type() != Type::Logical)
        refuse("a condition must be true or false, not " + std::string(typeName(e->type())));
    return e;
}

IndexExpression::Type IndexExpression::type() const { return root_->type; }

// Gives -1 for anything but a field standing alone; otherwise the field's position in the copied
// layout.
int IndexExpression::plainField() const
{
    if (root_->op != ExprNode::Op::Field)
        return -1;
    return layout_.indexOf(root_->field.name);
}

bool IndexExpression::nullable() const { return root_->nullable; }

// keySpec() and key() both branch on this, so that a layout made from the field is also filled
// from the field.
bool IndexExpression::readsKeyFromField() const
{
    // A tag on one field: its key comes straight from the field's bytes
    // (see CdxKey.h), as it always has; a varchar's value is its text.
    return root_->op == ExprNode::Op::Field && root_->field.type != FieldType::Varchar;
}

bool IndexExpression::variableWidth() const { return root_->type == Type::Text && root_->variable; }

// The length without the null byte. Capping at 65535 matters because a plain cast would wrap: a
// width of 65540 would turn into 4 and slip past the length limit.
uint16_t IndexExpression::valueKeyLength() const
{
    const size_t value = root_->type == Type::Text ? root_->width : specOfType(root_->type).length;
    return static_cast<uint16_t>(std::min<size_t>(value, 0xFFFF));
}

uint16_t IndexExpression::naturalKeyLength() const
{
    return static_cast<uint16_t>(std::min<size_t>(valueKeyLength() + (root_->nullable ? 1 : 0), 0xFFFF));
}

KeySpec IndexExpression::keySpec(uint16_t keyLength) const
{
    return keySpec(keyLength, root_->nullable ? NullByte::FoxPro : NullByte::None);
}

// A keyLength of 0 asks for the natural length. Any other value must match it, unless the text
// varies in width. The null byte style comes from the caller, so the length may differ from
// naturalKeyLength().
KeySpec IndexExpression::keySpec(uint16_t keyLength, NullByte nulls) const
{
    KeySpec s;
    if (readsKeyFromField()) {
        s = keySpecForField(root_->field, nulls);
    } else {
        s = specOfType(root_->type);
        s.length = valueKeyLength();
        if (nulls != NullByte::None) {
            s.nullable = true;
            // The bytes after a null key's marker: with Blanks they are the type's trail byte, a
            // blank for text and 0 for the rest; otherwise they are 0.
            s.nullFill = nulls == NullByte::Blanks ? s.trail : 0x00;
            ++s.length;
        }
        if (s.length > kLongestKey)
            refuse("its keys would be " + std::to_string(s.length) + " bytes long, more than "
                   + std::to_string(kLongestKey));
    }
    if (keyLength == 0 || keyLength == s.length)
        return s;
    // A key needs at least one byte of value, and one more in front of it when it can be null.
    const uint16_t least = s.nullable ? 2 : 1;
    // Varying text has no single right length, so a tag's own length is accepted here and key()
    // cuts or pads to it.
    if (variableWidth() && keyLength >= least && keyLength <= kLongestKey) {
        s.length = keyLength;
        return s;
    }
    refuse("its keys are " + std::to_string(keyLength) + " bytes long where the expression gives "
           + std::to_string(s.length));
}

// Writes spec.length bytes to out, which the caller must provide. The spec should come from
// keySpec() of the same expression, as its kind decides which member of the value is encoded.
void IndexExpression::key(const KeySpec& spec, const uint8_t* record, uint8_t* out) const
{
    if (readsKeyFromField() && spec.valueLength() == valueKeyLength()) {
        keyFromRecord(spec, root_->field, record, out, &layout_);
        return;
    }
    Value v;
    Evaluator{layout_, *codec_, record}.eval(*root_, v);
    if (spec.nullable) {
        // Null keys start with 0x00 and all others with 0x80, so nulls sort first. The rest of a
        // null key is filled too, so that all null keys are identical.
        if (v.null) {
            out[0] = 0x00;
            std::memset(out + 1, spec.nullFill, spec.length - 1u);
            return;
        }
        *out++ = 0x80;
    }
    const size_t n = spec.valueLength();
    switch (spec.kind) {
    case KeyKind::Text: {
        // Longer text is cut and shorter text filled with blanks: "AB" in a 5-byte key is stored
        // with three blanks after it.
        const size_t have = std::min(n, v.text.size());
        std::memcpy(out, v.text.data(), have);
        std::memset(out + have, ' ', n - have);
        return;
    }
    case KeyKind::Double:
        if (root_->type == Type::Date || root_->type == Type::DateTime)
            encodeDouble(dateTimeValue(v.day, v.ms), out);
        else
            encodeDouble(v.number, out);
        return;
    case KeyKind::Integer:
        encodeInteger(static_cast<int32_t>(v.number), out);
        return;
    case KeyKind::Logical:
        out[0] = v.logical ? 'T' : 'F';
        return;
    }
}

// A null result counts as false, so a row whose condition cannot be decided is left out. Each call
// uses its own Value and leaves the expression unchanged.
bool IndexExpression::isTrue(const uint8_t* record) const
{
    Value v;
    Evaluator{layout_, *codec_, record}.eval(*root_, v);
    return !v.null && v.logical;
}

} // namespace brindle::data::cdx
