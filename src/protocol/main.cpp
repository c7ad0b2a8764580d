#include <string>
#include <vector>

#include "protocol/wb_vog.hpp"

int main(int argc, char** argv) {
    return WBVog::main(std::vector<std::string>(argv + 1, argv + argc));
}
