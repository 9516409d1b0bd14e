#pragma once
// Tfrm2DMsg2: the notice on print quality shown before the return pages are
// made: the rules for printing the symbols and six sample pictures of a
// good and of badly printed symbols ("2DSample1.jpg" to "2DSample6.jpg"
// beside the program).
#include <QDialog>

class QLabel;
class QTextEdit;
class TGradBtn;

class Tfrm2DMsg2 : public QDialog {
    Q_OBJECT

public:
    explicit Tfrm2DMsg2(QWidget* parent = nullptr);

    void Button1Click();

    QTextEdit* Memo1 = nullptr;
    QLabel* Image[6] = {};
    QLabel* Caption[6] = {};
    TGradBtn* Button1 = nullptr;

private:
    void Build();
};

// The file names and captions of the six sample pictures.
inline constexpr const char* SamplePictureNames[6] = {"2DSample1.jpg", "2DSample2.jpg", "2DSample3.jpg",
                                                      "2DSample4.jpg", "2DSample5.jpg", "2DSample6.jpg"};
