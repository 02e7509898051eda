#pragma once
// The company logo dialog: shows the company logo (logo.bmp in the data
// folder's images folder), records a newly chosen one in Imageloc.ini under
// the company's section and clears it again.  The company form sets
// sCoyCode, shows the dialog modally and reloads its own logo afterwards.
#include <QDialog>
#include <QSize>
#include <QString>

class QLabel;
class QPushButton;

namespace brindle::shell {

class TCoyLogoForm : public QDialog {
    Q_OBJECT
public:
    explicit TCoyLogoForm(QWidget* parent = nullptr);

    QString sCoyCode;   // the company number in decimal

    // What the dialog holds: the images folder (with a trailing "/"), the
    // logo key's path, and whether the key was cleared.
    const QString& dataPath() const { return sDataPath; }
    const QString& imageLoc() const { return sImageLoc; }
    bool cleared() const { return bCleared; }

public slots:
    void FormActivate();
    void LoadBtnClick();
    void ClearBtnClick();
    void ExitBtnClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool showLogo();

    QString sDataPath;
    QString sImageLoc;
    bool bCleared = false;

    QLabel* Image1;
    QPushButton* ExitBtn;
    QPushButton* LoadBtn;
    QPushButton* ClearBtn;
};

// Loads the company logo file into the label and shows it, shrunk to fit
// within box (its shape kept; a smaller logo keeps its size); when the file
// cannot be loaded, beeps, shows "Could not find logo  <path>. You need to
// reload!", hides the label and returns false.
bool showCompanyLogo(QLabel& picture, const QString& logoFile, const QSize& box);

} // namespace brindle::shell
