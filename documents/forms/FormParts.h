// Widget parts the layout dialogs of the documents share: named buttons and
// labels, the three style boxes of a look setting, and a style applied to a
// sample text.
#pragma once

#include "documents/ReceiptLook.h"

#include <QSize>
#include <QString>

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QObject;
class QPushButton;
class QWidget;

namespace brindle::documents {

// Three boxes Bold, Italics, Underline under "  Style  ".
struct StyleBoxes {
    QCheckBox* bold = nullptr;
    QCheckBox* italic = nullptr;
    QCheckBox* underline = nullptr;
    FontStyle style() const;
    void setCode(const QString& code);  // ticks the boxes a code names; none for any other value
    // Runs slot whenever any of the three is ticked or cleared.
    void onToggled(QObject* context, const std::function<void()>& slot) const;
};

QPushButton* namedButton(QWidget* parent, const QString& caption, const QString& objectName);
// A touch button of a fixed size on a coloured face ("#C0DCC0").
QPushButton* touchButton(QWidget* parent, const QString& caption, const QString& objectName, const QSize& size,
                         const char* colour);
QLabel* centredLabel(QWidget* parent, const QString& name);
// The style boxes in their own "  Style  " group at the foot of group;
// named prefix + "Bold", "Italics", "Underline".
StyleBoxes styleGroup(QGroupBox* group, const QString& prefix);
// The entry of a size list chosen from the list; -1 when none is, or its
// text was typed in rather than chosen.
int chosenEntry(const QComboBox* box);
// Shows a stored size: selects its entry when the list has one, and its number as the text.
void showSize(QComboBox* box, int size);
// The style (and a point size above 0) on the widget's font.
void applyStyle(QWidget* widget, const FontStyle& style, std::optional<int> pointSize = std::nullopt);

}  // namespace brindle::documents
