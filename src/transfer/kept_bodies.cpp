/*
 * Holds a bounded number of bodies in the order they were kept; a newcomer to a full store pushes
 * out the oldest, whose row is remembered.
 */
#include "transfer/kept_bodies.h"

#include "base/memory_bounds.h"

#include <algorithm>

void KeptBodies::keep(Body body)
{
    drop(body.row);
    if (std::ssize(bodies_) >= MemoryBounds::kKeptBodies) {
        letGo_.push_back(bodies_.front().row);
        bodies_.erase(bodies_.begin());
    }
    bodies_.push_back(std::move(body));
}

std::optional<KeptBodies::Body> KeptBodies::take(RowId row)
{
    // Forgotten even when no body is found, so madeRoomFor then says false.
    std::erase(letGo_, row);
    const auto it = std::find_if(bodies_.begin(), bodies_.end(), [row](const Body &body) { return body.row == row; });
    if (it == bodies_.end())
        return std::nullopt;
    Body body = std::move(*it);
    bodies_.erase(it);
    return body;
}

const KeptBodies::Body *KeptBodies::find(RowId row) const
{
    const auto it = std::find_if(bodies_.begin(), bodies_.end(), [row](const Body &body) { return body.row == row; });
    // Points into bodies_: a later keep or take can invalidate it.
    return it == bodies_.end() ? nullptr : &*it;
}

bool KeptBodies::madeRoomFor(RowId row) const
{
    return std::find(letGo_.begin(), letGo_.end(), row) != letGo_.end();
}
