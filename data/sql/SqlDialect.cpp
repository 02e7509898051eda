/*
 * Turns a statement of the program's SQL dialect into a form the engine can run. translate() first
 * cuts the text into tokens ending in an End mark, then picks the reader by the first words:
 * SelectTranslator rewrites a SELECT as SQLite text, and translateAlter collects the columns of an
 * ALTER TABLE. Both fill one Translation as they go. Words, functions and types are checked
 * against fixed lists, and a statement that does not fit ends in a DataError. Parameters become
 * numbered marks, with the column each one is compared with noted beside them.
 */
#include "data/sql/SqlDialect.h"

#include "data/DataError.h"

#include <set>

namespace brindle::data::sql {

namespace {

// Quoted and plain names both become Ident, and keywords are Ident too. End closes the token list,
// so that code may look one token ahead without testing the size.
enum class Tok { Ident, Number, String, Param, Op, End };

struct Token {
    Tok type = Tok::End;
    QString text;   // identifiers and parameters without quotes or colon
    QString upper;  // upper-case text, for keyword tests
};

// Throws in each case, which is why functions returning a value may end in a call of it without a
// return.
[[noreturn]] void refuse(const QString& why)
{
    throw DataError(("SQL error: " + why).toStdString());
}

bool identStart(QChar c) { return c.isLetter() || c == QLatin1Char('_'); }
bool identPart(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }

// Reads the text from left to right, each branch taking one token and leaving i just behind it.
// Blanks only separate tokens. The branch order matters: a point followed by a digit is a number
// (.5), any other point is an operator (t.COL).
std::vector<Token> tokenize(const QString& s)
{
    std::vector<Token> out;
    qsizetype i = 0;
    const qsizetype n = s.size();
    auto push = [&](Tok t, QString text) {
        Token tok;
        tok.type = t;
        // The upper-case copy is taken before the text is moved away; the other way round it would
        // be made from a moved-from string.
        tok.upper = text.toUpper();
        tok.text = std::move(text);
        out.push_back(std::move(tok));
    };
    while (i < n) {
        const QChar c = s[i];
        if (c.isSpace()) {
            ++i;
        } else if (identStart(c)) {
            qsizetype j = i + 1;
            while (j < n && identPart(s[j]))
                ++j;
            push(Tok::Ident, s.mid(i, j - i));
            i = j;
        } else if (c.isDigit() || (c == QLatin1Char('.') && i + 1 < n && s[i + 1].isDigit())) {
            qsizetype j = i;
            while (j < n && s[j].isDigit())
                ++j;
            // Digits may end in a point and a fraction: 12, 12.5 and 12. are each one token. A
            // sign is not part of the number but an operator token of its own.
            if (j < n && s[j] == QLatin1Char('.')) {
                ++j;
                while (j < n && s[j].isDigit())
                    ++j;
            }
            push(Tok::Number, s.mid(i, j - i));
            i = j;
        } else if (c == QLatin1Char('\'')) {
            QString text;
            qsizetype j = i + 1;
            for (;;) {
                if (j >= n)
                    refuse(QStringLiteral("a text literal is not closed."));
                // A doubled quote stands for one quote inside the text: 'it''s' gives it's. The
                // token holds the text without its outer quotes, and quoteString doubles the inner
                // ones again on output.
                if (s[j] == QLatin1Char('\'')) {
                    if (j + 1 < n && s[j + 1] == QLatin1Char('\'')) {
                        text += QLatin1Char('\'');
                        j += 2;
                        continue;
                    }
                    break;
                }
                text += s[j++];
            }
            push(Tok::String, text);
            i = j + 1;
        } else if (c == QLatin1Char('"')) {
            // The name runs to the next double quote and is taken as it stands, blanks included,
            // so "LINE AMT" is one Ident.
            const qsizetype j = s.indexOf(QLatin1Char('"'), i + 1);
            if (j < 0)
                refuse(QStringLiteral("a quoted name is not closed."));
            push(Tok::Ident, s.mid(i + 1, j - i - 1));
            i = j + 1;
        } else if (c == QLatin1Char(':') && i + 1 < n && identStart(s[i + 1])) {
            qsizetype j = i + 1;
            while (j < n && identPart(s[j]))
                ++j;
            push(Tok::Param, s.mid(i + 1, j - i - 1));
            i = j;
        } else {
            // Two-character operators are tried before the single ones, otherwise <= would fall
            // apart into < and =.
            static const char* const two[] = {"<>", "<=", ">=", "!=", "||"};
            bool done = false;
            for (const char* op : two) {
                if (i + 1 < n && s[i] == QLatin1Char(op[0]) && s[i + 1] == QLatin1Char(op[1])) {
                    push(Tok::Op, QString::fromLatin1(op));
                    i += 2;
                    done = true;
                    break;
                }
            }
            if (done)
                continue;
            // Whatever is not listed is refused, such as a lone ! or |, a colon with no name
            // behind it, or a question mark. The ? marks in the output therefore come from the
            // translator alone.
            if (QStringLiteral("=<>(),.*+-/;").contains(c)) {
                push(Tok::Op, QString(c));
                ++i;
                continue;
            }
            refuse(QStringLiteral("unexpected character '%1'.").arg(c));
        }
    }
    // The end mark has empty text and type End, so isOp and isWord are false for it and a test at
    // the end of the statement fails without a special case.
    Token end;
    out.push_back(end);
    return out;
}

bool isOp(const Token& t, const char* op) { return t.type == Tok::Op && t.text == QLatin1String(op); }
// Compares the upper-case text, so word must be given in capitals. A text literal never matches,
// as its type is String: 'FROM' does not start a clause.
bool isWord(const Token& t, const char* word) { return t.type == Tok::Ident && t.upper == QLatin1String(word); }

// Words that belong to statements or clauses outside the dialect.
const std::set<QString>& refusedWords()
{
    static const std::set<QString> words = {
        QStringLiteral("JOIN"), QStringLiteral("INNER"), QStringLiteral("OUTER"), QStringLiteral("LEFT"),
        QStringLiteral("RIGHT"), QStringLiteral("FULL"), QStringLiteral("CROSS"), QStringLiteral("NATURAL"),
        QStringLiteral("UNION"), QStringLiteral("INTERSECT"), QStringLiteral("EXCEPT"), QStringLiteral("GROUP"),
        QStringLiteral("HAVING"), QStringLiteral("LIMIT"), QStringLiteral("OFFSET"), QStringLiteral("EXISTS"),
        QStringLiteral("IN"), QStringLiteral("DISTINCT"), QStringLiteral("SELECT"), QStringLiteral("INSERT"),
        QStringLiteral("UPDATE"), QStringLiteral("DELETE"), QStringLiteral("CREATE"), QStringLiteral("DROP"),
        QStringLiteral("ALTER"), QStringLiteral("PRAGMA"), QStringLiteral("ATTACH"), QStringLiteral("DETACH"),
        QStringLiteral("WITH"), QStringLiteral("VACUUM"), QStringLiteral("CASE"),
        QStringLiteral("COLLATE"), QStringLiteral("GLOB"), QStringLiteral("REGEXP"),
        QStringLiteral("ESCAPE"), QStringLiteral("INTO"), QStringLiteral("VALUES"),
    };
    return words;
}

// One of these in a statement makes its result an aggregate one: no record number column and no
// record order are added to it, as a sum belongs to no single record.
const std::set<QString>& aggregateFunctions()
{
    static const std::set<QString> f = {QStringLiteral("SUM"), QStringLiteral("COUNT"), QStringLiteral("MIN"),
                                         QStringLiteral("MAX"), QStringLiteral("AVG")};
    return f;
}

const std::set<QString>& scalarFunctions()
{
    static const std::set<QString> f = {QStringLiteral("UPPER"), QStringLiteral("LOWER"), QStringLiteral("ROUND")};
    return f;
}

// Names go out quoted so that the engine reads them as names even where they are words of its own
// grammar. A quote inside the name is doubled.
QString quoteIdent(const QString& name)
{
    QString q = name;
    q.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

QString quoteString(const QString& text)
{
    QString q = text;
    q.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + q + QLatin1Char('\'');
}

// Translates one SELECT, with run() as the only entry. Use an object for one statement only, since
// the parameter columns and the Translation build up during the run.
class SelectTranslator {
public:
    SelectTranslator(const std::vector<Token>& toks, Translation& out) : t_(toks), out_(out) {}

    // Finds the clauses first, then writes them in the order select list, FROM, WHERE, ORDER BY.
    // SELECT NAME FROM CUST C becomes SELECT "NAME", "C".rowid FROM "CUST" "C" ORDER BY "C".rowid.
    void run()
    {
        // Clause boundaries at depth 0.
        size_t from = 0, where = 0, order = 0;
        int depth = 0;
        const size_t end = t_.size() - 1;
        // One past the last token that counts: the end mark and one closing semicolon are left
        // out. A semicolon found before this point is refused, also inside parentheses.
        size_t last = end;
        if (last > 0 && isOp(t_[last - 1], ";"))
            --last;
        for (size_t i = 1; i < last; ++i) {
            if (isOp(t_[i], "("))
                ++depth;
            else if (isOp(t_[i], ")")) {
                if (--depth < 0)
                    refuse(QStringLiteral("a closing parenthesis has no opening one."));
            } else if (isOp(t_[i], ";"))
                refuse(QStringLiteral("only one statement can be run at a time."));
            // Words inside parentheses do not start a clause of the statement.
            if (depth != 0)
                continue;
            if (isWord(t_[i], "FROM") && !from)
                from = i;
            else if (isWord(t_[i], "WHERE") && from && !where && !order)
                where = i;
            else if (isWord(t_[i], "ORDER") && from && !order) {
                if (!isWord(t_[i + 1], "BY"))
                    refuse(QStringLiteral("ORDER must be followed by BY."));
                order = i;
            }
        }
        if (depth != 0)
            refuse(QStringLiteral("a parenthesis is not closed."));
        if (!from)
            refuse(QStringLiteral("a SELECT needs a FROM clause."));
        // Position 0 holds the word SELECT, so 0 can stand for a clause that is absent. FROM ends
        // at the first clause that follows it, or at the end of the statement.
        const size_t fromEnd = where ? where : (order ? order : last);
        // The tables must be known before the select list is finished, because the record number
        // column depends on how many there are and on the alias.
        parseFrom(from + 1, fromEnd);

        QString sql = QStringLiteral("SELECT ");
        sql += expr(1, from);
        // The aggregate flag is set by expr() while it translates the list, so this test has to
        // come after that call.
        if (out_.aggregate)
            checkAggregateList(1, from);
        // With one table and no aggregate each row stands for one record, so its rowid is added as
        // the last column and recnoColumn tells the reader of the rows that it is there. The alias
        // goes before the table name, since SQL knows an aliased table by its alias only.
        if (out_.tables.size() == 1 && !out_.aggregate) {
            const TableRef& r = out_.tables.front();
            sql += QStringLiteral(", ") + quoteIdent(r.alias.isEmpty() ? r.name : r.alias) + QStringLiteral(".rowid");
            out_.recnoColumn = true;
        }
        sql += QStringLiteral(" FROM ");
        QStringList froms;
        for (const TableRef& r : out_.tables)
            froms << (quoteIdent(r.name) + (r.alias.isEmpty() ? QString() : QLatin1Char(' ') + quoteIdent(r.alias)));
        sql += froms.join(QStringLiteral(", "));
        if (where) {
            const size_t whereEnd = order ? order : last;
            if (whereEnd == where + 1)
                refuse(QStringLiteral("WHERE has no condition."));
            sql += QStringLiteral(" WHERE ") + expr(where + 1, whereEnd);
        }
        // With several tables the rowids are listed in FROM order, so the first table's records
        // vary slowest: FROM A, B gives ORDER BY "A".rowid, "B".rowid.
        QStringList rowids;
        for (const TableRef& r : out_.tables)
            rowids << (quoteIdent(r.alias.isEmpty() ? r.name : r.alias) + QStringLiteral(".rowid"));
        if (order) {
            out_.hasOrderBy = true;
            // The tokens at order and order + 1 are ORDER and BY; the first sort column is at
            // order + 2.
            if (order + 2 >= last)
                refuse(QStringLiteral("ORDER BY has no column."));
            sql += QStringLiteral(" ORDER BY ") + expr(order + 2, last);
            // Rows that tie keep their record order.
            if (!out_.aggregate)
                sql += QStringLiteral(", ") + rowids.join(QStringLiteral(", "));
        } else if (!out_.aggregate) {
            // Without an order the rows come in record order.
            sql += QStringLiteral(" ORDER BY ") + rowids.join(QStringLiteral(", "));
        }
        out_.sqlite = sql.toStdString();
        // One entry for each parameter name, at the same index. A parameter that is compared with
        // no recognised column keeps an empty entry.
        out_.paramColumns.resize(size_t(out_.paramNames.size()));
        for (size_t i = 0; i < paramCols_.size(); ++i)
            out_.paramColumns[i] = paramCols_[i];
    }

private:
    // Reads name [[AS] alias] [, ...] from the tokens [b, e) into the table list. A parenthesis is
    // no Ident, so a subquery in FROM is refused here.
    void parseFrom(size_t b, size_t e)
    {
        size_t i = b;
        if (i >= e)
            refuse(QStringLiteral("FROM names no table."));
        while (i < e) {
            if (t_[i].type != Tok::Ident || refusedWords().count(t_[i].upper))
                refuse(QStringLiteral("a table name was expected after FROM, not '%1'.").arg(t_[i].text));
            TableRef r;
            r.name = t_[i].text;
            ++i;
            if (i < e && isWord(t_[i], "AS"))
                ++i;
            if (i < e && t_[i].type == Tok::Ident) {
                // Any word behind a table name would pass as its alias, so clause words are
                // stopped first: in FROM A LEFT JOIN B, LEFT would otherwise become the alias of
                // A.
                if (refusedWords().count(t_[i].upper))
                    refuse(QStringLiteral("%1 is not supported.").arg(t_[i].upper));
                r.alias = t_[i].text;
                ++i;
            }
            out_.tables.push_back(r);
            if (i < e) {
                if (!isOp(t_[i], ","))
                    refuse(QStringLiteral("tables are listed with commas; '%1' is not supported.").arg(t_[i].text));
                ++i;
                if (i >= e)
                    refuse(QStringLiteral("a table name is missing after a comma."));
            }
        }
    }

    // With SUM, COUNT ... every column of the list is one (there is no
    // GROUP BY to give the other columns a value).
    void checkAggregateList(size_t b, size_t e) const
    {
        size_t item = b;
        int depth = 0;
        // Runs one step past the last token, so that the end of the list closes the last column
        // just as a comma closes the others. Commas inside parentheses do not count.
        for (size_t i = b; i <= e; ++i) {
            if (i < e && isOp(t_[i], "("))
                ++depth;
            else if (i < e && isOp(t_[i], ")"))
                --depth;
            if (i < e && !(depth == 0 && isOp(t_[i], ",")))
                continue;
            // [item, i) is one column: FUNC ( ... ) [[AS] alias]
            bool ok = i > item + 2 && t_[item].type == Tok::Ident && aggregateFunctions().count(t_[item].upper)
                && isOp(t_[item + 1], "(");
            if (ok) {
                // After the closing parenthesis only an alias may follow. SUM(QTY) AS TOTAL uses
                // up all its tokens and passes; SUM(QTY) + 1 stops at the plus sign and is
                // refused.
                const size_t close = matching(item + 1, i);
                size_t rest = close + 1;
                if (rest < i && isWord(t_[rest], "AS"))
                    ++rest;
                if (rest < i && t_[rest].type == Tok::Ident)
                    ++rest;
                ok = rest == i;
            }
            if (!ok)
                refuse(QStringLiteral("with SUM, COUNT, MIN, MAX or AVG every column must be one of them."));
            item = i + 1;
        }
    }

    // Index of the parameter, added on first sight.
    int paramIndex(const QString& name)
    {
        const QString key = name.toLower();
        int k = int(out_.paramNames.indexOf(key));
        if (k < 0) {
            out_.paramNames << key;
            k = int(out_.paramNames.size() - 1);
            paramCols_.resize(size_t(k + 1));
        }
        return k;
    }

    // A column reference ending just before position e (t.COL, COL, or
    // UPPER(...) / LOWER(...) around one): fills pc and returns true.
    bool columnBefore(size_t b, size_t e, ParamColumn& pc) const
    {
        if (e <= b)
            return false;
        const size_t k = e - 1;
        if (isOp(t_[k], ")")) {
            int depth = 0;
            // k + 1 lies outside the range and means that no opening parenthesis was found.
            size_t open = k + 1;
            // j stands one behind the token being looked at, so the unsigned counter can stop at b
            // even when b is 0.
            for (size_t j = k + 1; j > b; --j) {
                if (isOp(t_[j - 1], ")"))
                    ++depth;
                else if (isOp(t_[j - 1], "(") && --depth == 0) {
                    open = j - 1;
                    break;
                }
            }
            if (open > k || open <= b || t_[open - 1].type != Tok::Ident
                || (t_[open - 1].upper != QLatin1String("UPPER") && t_[open - 1].upper != QLatin1String("LOWER")))
                return false;
            // The argument must be one token (COL) or three (t.COL); one of another length is not
            // taken as a column.
            return columnAfter(open + 1, k, pc) && (k - open - 1 == 1 || k - open - 1 == 3);
        }
        if (t_[k].type != Tok::Ident)
            return false;
        if (k >= b + 2 && isOp(t_[k - 1], ".") && t_[k - 2].type == Tok::Ident) {
            pc.qualifier = t_[k - 2].text;
            pc.column = t_[k].text;
            return true;
        }
        pc.qualifier.clear();
        pc.column = t_[k].text;
        return true;
    }

    // A column reference starting at position b (before e).
    bool columnAfter(size_t b, size_t e, ParamColumn& pc) const
    {
        if (b >= e || t_[b].type != Tok::Ident)
            return false;
        if ((t_[b].upper == QLatin1String("UPPER") || t_[b].upper == QLatin1String("LOWER")) && b + 1 < e
            && isOp(t_[b + 1], "(")) {
            size_t close = b + 2;
            while (close < e && !isOp(t_[close], ")"))
                ++close;
            return close < e && columnAfter(b + 2, close, pc);
        }
        if (b + 2 < e && isOp(t_[b + 1], ".") && t_[b + 2].type == Tok::Ident) {
            pc.qualifier = t_[b].text;
            pc.column = t_[b + 2].text;
            return true;
        }
        pc.qualifier.clear();
        pc.column = t_[b].text;
        return true;
    }

    // The operators with a column on one side and a value on the other. BETWEEN has two values and
    // is handled apart in noteParamColumn.
    static bool isComparison(const Token& t)
    {
        return isOp(t, "=") || isOp(t, "<>") || isOp(t, "!=") || isOp(t, "<") || isOp(t, "<=") || isOp(t, ">")
            || isOp(t, ">=") || isWord(t, "LIKE");
    }

    // The column a parameter at position i is compared with, if any.
    void noteParamColumn(size_t i, size_t b, size_t e, int k)
    {
        // A parameter has one value, so the first column found decides: in A = :p OR B = :p it
        // stays with A.
        if (!paramCols_[size_t(k)].column.isEmpty())
            return;
        ParamColumn pc;
        // Skip an UPPER( / LOWER( wrapped around the parameter.
        size_t before = i;
        size_t after = i + 1;
        // Steps over the wrapper, so that the tests below see the operator. In NAME = UPPER(:p)
        // before moves from :p back to UPPER, and the token ahead of it is the equals sign.
        if (before >= b + 2 && isOp(t_[before - 1], "(") && t_[before - 2].type == Tok::Ident
            && (t_[before - 2].upper == QLatin1String("UPPER") || t_[before - 2].upper == QLatin1String("LOWER"))
            && after < e && isOp(t_[after], ")")) {
            before -= 2;
            ++after;
        }
        // The left side is tried first (COL = :p), then the right side (:p = COL).
        if (before > b && isComparison(t_[before - 1]) && columnBefore(b, before - 1, pc)) {
            paramCols_[size_t(k)] = pc;
            return;
        }
        if (after < e && isComparison(t_[after]) && columnAfter(after + 1, e, pc)) {
            paramCols_[size_t(k)] = pc;
            return;
        }
        // COL BETWEEN :a AND :b
        if (i > b && isWord(t_[i - 1], "BETWEEN") && columnBefore(b, i - 1, pc))
            paramCols_[size_t(k)] = pc;
        else if (i >= b + 3 && isWord(t_[i - 1], "AND") && isWord(t_[i - 3], "BETWEEN") && columnBefore(b, i - 3, pc))
            paramCols_[size_t(k)] = pc;
    }

    // A case-blind comparison of a column with a parameter standing as a
    // condition of its own: "UPPER(col) = UPPER(:p)" (col may be
    // qualified) starting at i, between the start, "(", AND, OR or NOT and
    // the end, ")", AND or OR.  The position after it, or 0.
    size_t caseBlindEnd(size_t i, size_t b, size_t e) const
    {
        // The call and its parenthesis must both lie before e, so a match never reaches into the
        // next clause.
        const auto isUpperCall = [&](size_t k) {
            return k + 1 < e && t_[k].type == Tok::Ident && t_[k].upper == QLatin1String("UPPER") && isOp(t_[k + 1], "(");
        };
        if (!isUpperCall(i))
            return 0;
        // The comparison must be a whole condition, because it is replaced by one in parentheses.
        // Behind an operator such as ||, the UPPER call belongs to a larger expression, and the
        // replacement would change what is compared.
        if (i > b && !isOp(t_[i - 1], "(") && !isWord(t_[i - 1], "AND") && !isWord(t_[i - 1], "OR")
            && !isWord(t_[i - 1], "NOT"))
            return 0;
        size_t j = i + 2;
        // A refused word is left to expr(), which reports it by name.
        if (j >= e || t_[j].type != Tok::Ident || refusedWords().count(t_[j].upper))
            return 0;
        if (j + 2 < e && isOp(t_[j + 1], ".") && t_[j + 2].type == Tok::Ident)
            j += 2;
        ++j;
        // j is now on the parenthesis that closes the column. For UPPER(NAME) = UPPER(:p) with i =
        // 0, j is 3, the equals sign is at 4, the second UPPER at 5, the parameter at 7, its
        // closing parenthesis at 8, and the position returned is 9.
        if (j + 5 >= e || !isOp(t_[j], ")") || !isOp(t_[j + 1], "=") || !isUpperCall(j + 2)
            || t_[j + 4].type != Tok::Param || !isOp(t_[j + 5], ")"))
            return 0;
        const size_t end = j + 6;
        if (end < e && !isOp(t_[end], ")") && !isWord(t_[end], "AND") && !isWord(t_[end], "OR"))
            return 0;
        return end;
    }

    // The comparison at i (see caseBlindEnd) as it stands, joined with the
    // same comparison under the case-blind collation, which is all a table
    // module sees of it: the module may answer it through the column's tag
    // (SqlDialect.h, caseBlindCollation).  The collation compares as UPPER
    // does, so the joined condition lets through exactly the rows the
    // comparison does.
    QString caseBlindHint(size_t i, size_t b, size_t e)
    {
        // Call this only where caseBlindEnd has just given a position other than 0; the fixed
        // offsets below rest on the shape it checked.
        const size_t end = caseBlindEnd(i, b, e);
        QString column = quoteIdent(t_[i + 2].text);
        if (isOp(t_[i + 3], "."))
            column += QLatin1Char('.') + quoteIdent(t_[i + 4].text);
        // The last two tokens are the parameter and its closing parenthesis.
        const size_t param = end - 2;
        const int k = paramIndex(t_[param].text);
        noteParamColumn(param, b, e, k);
        // The mark carries its number, so the parameter can stand twice in the condition and still
        // be bound once.
        const QString p = QLatin1Char('?') + QString::number(k + 1);
        return QStringLiteral("(UPPER(%1) = UPPER(%2) AND %1 = %2 COLLATE %3)")
            .arg(column, p, QLatin1String(caseBlindCollation));
    }

    // Translates the tokens [b, e).
    QString expr(size_t b, size_t e)
    {
        QStringList parts;
        for (size_t i = b; i < e; ++i) {
            const Token& tok = t_[i];
            switch (tok.type) {
            case Tok::Ident: {
                // Tested before the word lists, since UPPER would otherwise go out as a plain
                // function call. The loop's own step then moves from end - 1 to the token behind
                // the comparison.
                if (const size_t end = caseBlindEnd(i, b, e)) {
                    parts << caseBlindHint(i, b, e);
                    i = end - 1;
                    break;
                }
                if (refusedWords().count(tok.upper))
                    refuse(QStringLiteral("%1 is not supported.").arg(tok.upper));
                static const std::set<QString> keywords = {
                    QStringLiteral("AND"), QStringLiteral("OR"), QStringLiteral("NOT"), QStringLiteral("LIKE"),
                    QStringLiteral("BETWEEN"), QStringLiteral("IS"), QStringLiteral("NULL"), QStringLiteral("ASC"),
                    QStringLiteral("DESC"), QStringLiteral("AS")};
                // Must come before the test for a call: in AND (A = 1) the word AND also stands
                // before a parenthesis and would be refused as an unknown function.
                if (keywords.count(tok.upper)) {
                    parts << tok.upper;
                    break;
                }
                const bool call = i + 1 < e && isOp(t_[i + 1], "(");
                if (call) {
                    if (tok.upper == QLatin1String("CAST")) {
                        // CAST is the one function handled as a whole, because its type has to be
                        // read apart from its expression. For the others only the name is written
                        // here, and the arguments follow in later turns of the loop.
                        const size_t close = matching(i + 1, e);
                        parts << castExpr(i + 2, close);
                        i = close;
                        break;
                    }
                    if (aggregateFunctions().count(tok.upper)) {
                        out_.aggregate = true;
                        parts << tok.upper;
                        break;
                    }
                    if (scalarFunctions().count(tok.upper)) {
                        parts << tok.upper;
                        break;
                    }
                    refuse(QStringLiteral("the function %1 is not supported.").arg(tok.text));
                }
                // No check is made here that the column exists; the name is passed on as written,
                // in quotes.
                parts << quoteIdent(tok.text);
                break;
            }
            case Tok::Number:
                parts << tok.text;
                break;
            case Tok::String:
                parts << quoteString(tok.text);
                break;
            case Tok::Param: {
                const int k = paramIndex(tok.text);
                noteParamColumn(i, b, e, k);
                parts << (QLatin1Char('?') + QString::number(k + 1));
                break;
            }
            case Tok::Op:
                if (tok.text == QLatin1String(";"))
                    refuse(QStringLiteral("only one statement can be run at a time."));
                parts << tok.text;
                break;
            case Tok::End:
                break;
            }
        }
        // Join without blanks around "." so that qualified names stay whole.
        QString s;
        // The blanks also keep operators apart: two minus signs in a row go out as "- -" and
        // cannot join into the start of an SQL comment.
        for (qsizetype k = 0; k < parts.size(); ++k) {
            if (k > 0 && parts[k] != QLatin1String(".") && parts[k - 1] != QLatin1String(".")
                && parts[k] != QLatin1String(")") && parts[k - 1] != QLatin1String("(")
                && parts[k] != QLatin1String("(") && parts[k] != QLatin1String(","))
                s += QLatin1Char(' ');
            else if (k > 0 && parts[k] == QLatin1String("(") && !(parts[k - 1].size() && parts[k - 1][0].isLetter()))
                s += QLatin1Char(' ');
            s += parts[k];
        }
        return s;
    }

    // Index of the parenthesis that closes the one at open. Nested pairs are counted, so in
    // CAST((A + B) AS SQL_DOUBLE) the inner one is passed over.
    size_t matching(size_t open, size_t e) const
    {
        int depth = 0;
        for (size_t i = open; i < e; ++i) {
            if (isOp(t_[i], "("))
                ++depth;
            else if (isOp(t_[i], ")") && --depth == 0)
                return i;
        }
        refuse(QStringLiteral("a parenthesis is not closed."));
    }

    // CAST ( inner AS SQL_type ): [b, close) is inside the parentheses.
    QString castExpr(size_t b, size_t close)
    {
        size_t as = 0;
        int depth = 0;
        // Only an AS outside inner parentheses counts, so a CAST nested in the expression keeps
        // its own.
        for (size_t i = b; i < close; ++i) {
            if (isOp(t_[i], "("))
                ++depth;
            else if (isOp(t_[i], ")"))
                --depth;
            else if (depth == 0 && isWord(t_[i], "AS"))
                as = i;
        }
        if (!as || as == b || as + 1 >= close)
            refuse(QStringLiteral("CAST needs an expression, AS and a type."));
        const QString type = t_[as + 1].upper;
        const QString inner = expr(b, as);
        // The type must be a single token: SQL_CHAR passes, SQL_CHAR(10) is refused.
        if (as + 2 != close)
            refuse(QStringLiteral("CAST takes one of the SQL_ types, not %1.").arg(type));
        static const std::set<QString> text = {QStringLiteral("SQL_CHAR"), QStringLiteral("SQL_VARCHAR"),
                                               QStringLiteral("SQL_WCHAR"), QStringLiteral("SQL_WVARCHAR"),
                                               QStringLiteral("SQL_LONGVARCHAR"), QStringLiteral("SQL_WLONGVARCHAR")};
        static const std::set<QString> integer = {QStringLiteral("SQL_INTEGER"), QStringLiteral("SQL_SMALLINT"),
                                                  QStringLiteral("SQL_TINYINT"), QStringLiteral("SQL_BIGINT")};
        static const std::set<QString> real = {QStringLiteral("SQL_DOUBLE"), QStringLiteral("SQL_FLOAT"),
                                               QStringLiteral("SQL_REAL"), QStringLiteral("SQL_NUMERIC"),
                                               QStringLiteral("SQL_DECIMAL"), QStringLiteral("SQL_MONEY")};
        if (text.count(type))
            return QStringLiteral("brindle_char(") + inner + QLatin1Char(')');
        if (integer.count(type))
            return QStringLiteral("brindle_integer(") + inner + QLatin1Char(')');
        if (real.count(type))
            return QStringLiteral("brindle_real(") + inner + QLatin1Char(')');
        if (type == QLatin1String("SQL_DATE"))
            return QStringLiteral("brindle_date(") + inner + QLatin1Char(')');
        if (type == QLatin1String("SQL_TIMESTAMP"))
            return QStringLiteral("brindle_timestamp(") + inner + QLatin1Char(')');
        if (type == QLatin1String("SQL_BIT"))
            return QStringLiteral("brindle_bit(") + inner + QLatin1Char(')');
        refuse(QStringLiteral("CAST takes one of the SQL_ types, not %1.").arg(type));
    }

    // Held by reference: the token list and the Translation must outlive the translator.
    const std::vector<Token>& t_;
    Translation& out_;
    // Has the same index as the parameter names and is copied to the Translation at the end of
    // run().
    std::vector<ParamColumn> paramCols_;
};

// ALTER TABLE name ADD [COLUMN] col type [DEFAULT lit] [, ADD ...]
void translateAlter(const std::vector<Token>& t, Translation& out)
{
    out.kind = Translation::Kind::AlterTable;
    // The words ALTER and TABLE were checked by translate(). From here i steps only over tokens
    // that were recognised, never over the end mark, so t[i] stays inside the list.
    size_t i = 2;
    if (t[i].type != Tok::Ident)
        refuse(QStringLiteral("ALTER TABLE needs a table name."));
    out.alterTable = t[i].text;
    ++i;
    // This and expect() below move the shared position i forward, so the order of their calls is
    // the grammar itself.
    auto number = [&](const char* what) {
        if (t[i].type != Tok::Number)
            refuse(QStringLiteral("%1 needs a number.").arg(QLatin1String(what)));
        const int v = t[i].text.toInt();
        ++i;
        return v;
    };
    auto expect = [&](const char* op) {
        if (!isOp(t[i], op))
            refuse(QStringLiteral("'%1' was expected in ALTER TABLE.").arg(QLatin1String(op)));
        ++i;
    };
    for (;;) {
        if (!isWord(t[i], "ADD"))
            refuse(QStringLiteral("ALTER TABLE supports only ADD of columns."));
        ++i;
        if (isWord(t[i], "COLUMN"))
            ++i;
        if (t[i].type != Tok::Ident)
            refuse(QStringLiteral("ADD needs a column name."));
        // Column names are stored in capitals, while the table name above stays as written.
        const std::string name = t[i].upper.toStdString();
        ++i;
        const QString type = t[i].upper;
        if (t[i].type != Tok::Ident)
            refuse(QStringLiteral("the column %1 needs a type.").arg(QString::fromStdString(name)));
        ++i;
        ColumnDef c;
        if (type == QLatin1String("CHAR") || type == QLatin1String("CHARACTER") || type == QLatin1String("VARCHAR")
            || type == QLatin1String("NVARCHAR")) {
            expect("(");
            const int n = number("the length");
            expect(")");
            c = type == QLatin1String("VARCHAR")    ? ColumnDef::varchar(name, n)
                : type == QLatin1String("NVARCHAR") ? ColumnDef::nvarchar(name, n)
                                                    : ColumnDef::character(name, n);
        } else if (type == QLatin1String("INTEGER") || type == QLatin1String("INT")) {
            c = ColumnDef::integer(name);
        } else if (type == QLatin1String("AUTOINC")) {
            c = ColumnDef::autoInc(name);
        } else if (type == QLatin1String("DOUBLE")) {
            // DOUBLE alone has 0 decimals and DOUBLE(10,2) has 2. The precision must be a number
            // but is not kept.
            int decimals = 0;
            if (isOp(t[i], "(")) {
                ++i;
                number("the precision");
                if (isOp(t[i], ",")) {
                    ++i;
                    decimals = number("the scale");
                }
                expect(")");
            }
            c = ColumnDef::doubleValue(name, decimals);
        } else if (type == QLatin1String("DATE")) {
            c = ColumnDef::date(name);
        } else if (type == QLatin1String("LOGICAL")) {
            c = ColumnDef::logical(name);
        } else if (type == QLatin1String("MEMO")) {
            c = ColumnDef::memo(name);
        } else {
            // The position has already moved past the type, hence the step back for the message.
            refuse(QStringLiteral("the column type %1 is not supported.").arg(t[i - 1].text));
        }
        if (isWord(t[i], "DEFAULT")) {
            ++i;
            bool negative = false;
            // The tokenizer gives the sign as a token of its own, so it is put back in front of
            // the digits before they are converted.
            if (isOp(t[i], "-")) {
                negative = true;
                ++i;
            }
            if (t[i].type != Tok::Number && t[i].type != Tok::String)
                refuse(QStringLiteral("DEFAULT needs a number or a text."));
            QString text = t[i].text;
            ++i;
            if (negative)
                text.prepend(QLatin1Char('-'));
            // The default is stored in the column's own type, whichever way it was written:
            // DEFAULT 5 and DEFAULT '5' give an integer column the same value.
            switch (c.type) {
            case FieldType::Integer:
            case FieldType::Double: {
                bool ok = false;
                const double v = text.trimmed().toDouble(&ok);
                if (!ok)
                    refuse(QStringLiteral("the default of %1 is not a number.").arg(QString::fromStdString(name)));
                // The conversion to a whole number cuts off the fraction: 2.7 becomes 2 and -2.7
                // becomes -2.
                c.defaultValue = c.type == FieldType::Integer ? QVariant(qint64(v)) : QVariant(v);
                break;
            }
            case FieldType::Date:
                c.defaultValue = QDate::fromString(text, Qt::ISODate);
                break;
            case FieldType::Logical:
                // 1 and TRUE in any letter case count as true, every other literal as false.
                c.defaultValue = text == QLatin1String("1") || text.toUpper() == QLatin1String("TRUE");
                break;
            default:
                c.defaultValue = text;
                break;
            }
        }
        out.addColumns.push_back(c);
        // After a comma the loop starts again at the word ADD, which each further column needs.
        // Otherwise one semicolon may follow, and then the statement must end.
        if (isOp(t[i], ",")) {
            ++i;
            continue;
        }
        if (isOp(t[i], ";"))
            ++i;
        if (t[i].type != Tok::End)
            refuse(QStringLiteral("unexpected '%1' in ALTER TABLE.").arg(t[i].text));
        break;
    }
}

} // namespace

// Throws DataError for a statement outside the dialect, and then no partly filled Translation
// reaches the caller. Looking at t[1] is in range, because a list that starts with ALTER has at
// least the end mark behind it.
Translation translate(const QString& statement)
{
    const std::vector<Token> t = tokenize(statement);
    Translation out;
    if (isWord(t[0], "SELECT")) {
        SelectTranslator(t, out).run();
        return out;
    }
    if (isWord(t[0], "ALTER") && isWord(t[1], "TABLE")) {
        translateAlter(t, out);
        return out;
    }
    if (t[0].type == Tok::End)
        refuse(QStringLiteral("the statement is empty."));
    refuse(QStringLiteral("%1 statements are not supported.").arg(t[0].upper));
}

// Works on the tokens alone, so it also gives the names of a statement that translate() would
// refuse. Text that cannot be cut into tokens gives an empty list and no error. The spelling of
// the first use is kept, unlike the lower-case names in a Translation.
QStringList parameterNames(const QString& statement)
{
    QStringList names;
    try {
        for (const Token& t : tokenize(statement)) {
            if (t.type != Tok::Param)
                continue;
            bool seen = false;
            for (const QString& n : names)
                seen = seen || n.compare(t.text, Qt::CaseInsensitive) == 0;
            if (!seen)
                names << t.text;
        }
    } catch (const DataError&) {
        return {};
    }
    return names;
}

// SQLite takes a column's affinity from its type name, and CHAR or TEXT inside the name makes it
// text. DATETEXT and TIMESTAMPTEXT therefore count as text, where plain DATE or TIMESTAMP would
// count as numeric.
const char* declaredType(const FieldDesc& field)
{
    switch (field.type) {
    case FieldType::Character:
        return "CHAR";
    case FieldType::Varchar:
        return "VARCHAR";
    case FieldType::Memo:
        return "MEMOTEXT";
    case FieldType::Numeric:
    case FieldType::Float:
        return "NUMERIC";
    case FieldType::Integer:
        return "INTEGER";
    case FieldType::Double:
        return "DOUBLE";
    case FieldType::Currency:
        return "CURRENCY";
    case FieldType::Date:
        return "DATETEXT";
    case FieldType::DateTime:
        return "TIMESTAMPTEXT";
    case FieldType::Logical:
        return "LOGICAL";
    case FieldType::General:
    case FieldType::Blob:
    case FieldType::Varbinary:
    case FieldType::NullFlags:
        return "BLOB";
    }
    // Reached only by a value outside the listed types; the switch has no default, so compilers
    // that check for it can warn when a new field type is not handled.
    return "BLOB";
}

} // namespace brindle::data::sql
