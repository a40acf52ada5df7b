#pragma once

#include "base/row_id.h"
#include "transfer/continuation.h"
#include "transfer/output_target.h"

#include <QString>
#include <memory>
#include <optional>
#include <vector>

// What downloads that broke off after their body began have received, kept
// in their files without a name so that they can be continued, for as long
// as the program runs and the row exists. At most
// MemoryBounds::kKeptBodies are kept; the oldest goes first.
class KeptBodies {
public:
    struct Body {
        RowId row;
        // Holds `bytes` bytes of the body; none where it cannot be continued
        // (the continuation's refusal says why).
        std::unique_ptr<OutputTarget> file;
        qint64 bytes = 0;
        QString url;  // the row's, when it broke off
        Continuation continuation;
    };

    void keep(Body body);
    // The row's body, taken out; none when none is kept.
    std::optional<Body> take(RowId row);
    const Body *find(RowId row) const;
    // Whether the row's body was let go to make room for a newer one.
    bool madeRoomFor(RowId row) const;
    void drop(RowId row) { take(row); }
    // Lets go of what rows no longer there had kept.
    template <typename Exists>
    void dropUnless(Exists exists)
    {
        std::erase_if(bodies_, [&exists](const Body &body) { return !exists(body.row); });
        std::erase_if(letGo_, [&exists](RowId row) { return !exists(row); });
    }

private:
    std::vector<Body> bodies_;  // the oldest first
    std::vector<RowId> letGo_;  // rows whose body made room, until they keep or start again
};
