// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>

// Which key events of a held key are the operator's, and which the X
// server's auto-repeat made. The server reports a held key as a press, then
// one release and press pair per repeat (both stamped with the same time),
// then the real release. The toolkit marks most of those releases as
// repeats, but not all of them; this rule takes its mark where it gives one
// and otherwise asks whether the key is still down.
//
// A release the rule let through while the key was in fact already up again
// can leave the pair's press behind: that press, stamped with the release's
// time, and the key's next release are the same hold's end seen twice, and
// are not let through again.
class AutoRepeatRule {
public:
    // A press of key at the server's time (0 where the time is not known).
    bool acceptPress(uint32_t key, uint32_t time);
    // A release: markedRepeat is the toolkit's own mark; stillDown what the
    // server says of the key now, nothing where it cannot say.
    bool acceptRelease(uint32_t key, uint32_t time, bool markedRepeat,
                       std::optional<bool> stillDown);

private:
    std::map<uint32_t, uint32_t> releasedAt_; // the time of the release let through last
    std::set<uint32_t> releaseSeen_;          // its leftover press came: skip its next release
};
