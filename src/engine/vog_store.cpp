// Transposition-table storage: both tables keep at most one entry per key, updated in
// place; entries come from preallocated pools, and only near-root results with a move get
// an entry of their own once the main pool is used up.
#include "engine/vog.hpp"

void Vog::storeHash(float score, int depth, Move* move, int nodetype, Move* nextBestMove,
                    Hashtable64* table) {
    const std::int64_t key = cb->getHashKey();
    storeAt(table->get(key), key, score, depth, move, nodetype, nextBestMove);
}

void Vog::storeMain(HashValue* known, float score, int depth, Move* move, int nodetype,
                    Move* nextBestMove) {
    const std::int64_t key = cb->getHashKey();
    storeAt(known != nullptr ? known : htable64->get(key), key, score, depth, move, nodetype,
            nextBestMove);
}

void Vog::storeAt(HashValue* entry, std::int64_t key, float score, int depth, Move* move,
                  int nodetype, Move* nextBestMove) {
    if (entry != nullptr) {
        if (entry->depth > depth && (entry->move != nullptr || move == nullptr)) return;
        if (move != nullptr) entry->move = move;
        if (nextBestMove != nullptr) entry->nextBestMove = nextBestMove;
        entry->score = score;
        entry->depth = static_cast<std::int16_t>(depth);
        entry->nodetype = static_cast<std::int8_t>(nodetype);
        return;
    }
    HashValue* fresh = hashpool->getNext();
    if (fresh == nullptr) {
        if (move == nullptr || comdepth - depth >= conf->bestMovesDepth) return;
        fresh = &overflowEntries.emplace_back();
    }
    fresh->set(move, nextBestMove, score, depth, nodetype);
    htable64->put(key, fresh);
}

void Vog::storeQS(float score, Move* move, int nodetype, Move* nextBestMove) {
    const std::int64_t key = cb->getHashKey();
    if (HashValue* entry = qTable->get(key)) {
        entry->set(move, nextBestMove, score, 0, nodetype);
        return;
    }
    if (qpool->next >= qpool->size) {
        qTable->clear();
        qpool->next = 0;
    }
    HashValue* fresh = qpool->getNext();
    if (fresh == nullptr) return;  // an empty pool stores nothing
    fresh->set(move, nextBestMove, score, 0, nodetype);
    qTable->put(key, fresh);
}
