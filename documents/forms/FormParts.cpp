/*
 * Small helpers for building forms and reading them back. styleGroup creates the three style
 * boxes, StyleBoxes turns their state into a FontStyle or sets it from a code, and applyStyle puts
 * such a style on a widget. The widgets made here belong to their Qt parent, so the returned
 * pointers last only as long as it does.
 */
#include "documents/forms/FormParts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace brindle::documents {

FontStyle StyleBoxes::style() const
{
    return {bold->isChecked(), italic->isChecked(), underline->isChecked()};
}

// The slot runs once for each box that changes, so one setCode call can trigger it up to three
// times. The connections end when context is destroyed.
void StyleBoxes::onToggled(QObject* context, const std::function<void()>& slot) const
{
    for (QCheckBox* b : {bold, italic, underline})
        QObject::connect(b, &QCheckBox::toggled, context, slot);
}

void StyleBoxes::setCode(const QString& code)
{
    // A code that cannot be read clears all three boxes.
    const FontStyle s = styleFromCode(code).value_or(FontStyle{});
    bold->setChecked(s.bold);
    italic->setChecked(s.italic);
    underline->setChecked(s.underline);
}

QPushButton* namedButton(QWidget* parent, const QString& caption, const QString& objectName)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(objectName);
    return b;
}

QPushButton* touchButton(QWidget* parent, const QString& caption, const QString& objectName, const QSize& size,
                         const char* colour)
{
    QPushButton* b = namedButton(parent, caption, objectName);
    b->setFixedSize(size);
    b->setStyleSheet(QStringLiteral("background-color: %1;").arg(QLatin1String(colour)));
    return b;
}

QLabel* centredLabel(QWidget* parent, const QString& name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

StyleBoxes styleGroup(QGroupBox* group, const QString& prefix)
{
    auto* inner = new QGroupBox(QStringLiteral("  Style  "), group);
    StyleBoxes boxes;
    boxes.bold = new QCheckBox(QStringLiteral("Bold"), inner);
    boxes.italic = new QCheckBox(QStringLiteral("Italics"), inner);
    boxes.underline = new QCheckBox(QStringLiteral("Underline"), inner);
    boxes.bold->setObjectName(prefix + QStringLiteral("Bold"));
    boxes.italic->setObjectName(prefix + QStringLiteral("Italics"));
    boxes.underline->setObjectName(prefix + QStringLiteral("Underline"));
    auto* layout = new QHBoxLayout(inner);
    layout->addWidget(boxes.bold);
    layout->addWidget(boxes.italic);
    layout->addWidget(boxes.underline);
    // Adds to the group's vertical layout if it has one, so the style boxes come below what is
    // already there.
    auto* outer = qobject_cast<QVBoxLayout*>(group->layout());
    if (!outer)
        outer = new QVBoxLayout(group);
    outer->addWidget(inner);
    return boxes;
}

void applyStyle(QWidget* widget, const FontStyle& style, std::optional<int> pointSize)
{
    QFont font = widget->font();
    font.setBold(style.bold);
    font.setItalic(style.italic);
    font.setUnderline(style.underline);
    // Without a positive size the widget keeps its current one.
    if (pointSize && *pointSize > 0)
        font.setPointSize(*pointSize);
    widget->setFont(font);
}

// In an editable box the index can stay on an entry while other text is typed. With entry 10
// chosen and 11 typed, the texts differ and the result is -1.
int chosenEntry(const QComboBox* box)
{
    const int index = box->currentIndex();
    return index >= 0 && box->currentText() == box->itemText(index) ? index : -1;
}

void showSize(QComboBox* box, int size)
{
    // A size not in the list gives index -1, which clears the box, so the text has to be set
    // afterwards.
    box->setCurrentIndex(box->findText(QString::number(size)));
    box->setEditText(QString::number(size));
}

}  // namespace brindle::documents
