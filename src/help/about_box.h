#pragma once
// The about box: the program's name, version and makers.
#include <QDialog>

namespace qv {

// Object name "Thanks".
class AboutBox : public QDialog {
    Q_OBJECT
public:
    AboutBox();
};

// Opens the about box, or brings it to the front when it is open already.
AboutBox* show_thanks();

}  // namespace qv
