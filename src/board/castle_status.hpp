#pragma once

#include <cstdint>

// One combination of the four castling rights. Each board makes the 16 records once and
// shares them, so two rights records are equal exactly when they are the same record.
struct CastleStatus {
    const std::int32_t wsc;
    const std::int32_t wlc;
    const std::int32_t bsc;
    const std::int32_t blc;
    const std::int32_t nr;  // wsc + 2 wlc + 4 bsc + 8 blc

    CastleStatus(std::int32_t wsc, std::int32_t wlc, std::int32_t bsc, std::int32_t blc,
                 std::int32_t nr)
        : wsc(wsc), wlc(wlc), bsc(bsc), blc(blc), nr(nr) {}
};
