#include <QApplication>
#include <QMainWindow>

#include "formats/addr_book_file.h"
#include "formats/hot_strings_file.h"
#include "formats/settings_file.h"
#include "state/app_state.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    qv::app_state state;
    qv::load_settings(state);
    qv::load_addr_book(state);
    qv::load_hot_strings(state);

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Quondelvane"));
    window.resize(522, 338);
    window.show();
    return app.exec();
}
