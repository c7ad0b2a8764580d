#include <QApplication>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "gui/chess_gui.hpp"
#include "protocol/wb_vog.hpp"

namespace {

// The desktop window: start-up builds the driver's options, search object and board as for
// the protocol, then the window builds its own and the process lives as long as it does.
int runWindow(int argc, char** argv) {
    if (!WBVog::startUp()) return 1;
    QApplication application(argc, argv);
    std::unique_ptr<ChessGUI> window;
    try {
        window = std::make_unique<ChessGUI>();
    } catch (const std::exception& e) {
        std::cerr << "vog: cannot open the window: " << e.what() << std::endl;
        return 1;
    }
    return QApplication::exec();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]) == "-gui") return runWindow(argc, argv);
    return WBVog::main(std::vector<std::string>(argv + 1, argv + argc));
}
