#pragma once
// What the peers of every window-system backend share: the guard around the script's event
// handlers, the list of live peers and the cache of the drawn icon.
#include <exception>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/Application.h"
#include "platform/Dialogs.h"
#include "platform/Errors.h"

namespace qvlc::platform {

// Errors raised inside event handlers are shown, and the program goes on.
template <class F> void SafeCall(F&& handler) {
    try {
        handler();
    } catch (const Exception& e) {
        Application().HandleException(e);
    } catch (const std::exception& e) {
        ShowMessage(e.what());
    }
}

// Every live peer of a backend, so that the windows go before the backend does. A peer adds
// itself when it is made and removes itself when it goes; Peer has Model(), its control.
template <class Peer> class PeerRegistry {
public:
    void Add(Peer* peer) { peers_.insert(peer); }
    void Remove(Peer* peer) { peers_.erase(peer); }
    // Removes every peer from the model, which deletes it. `first` sees each peer before any goes
    // (a backend deletes its top-level windows there); a peer that went with another is skipped.
    template <class First> void DropPeers(First&& first) {
        const std::vector<Peer*> peers(peers_.begin(), peers_.end());
        for (Peer* peer : peers)
            if (peers_.count(peer)) first(*peer);
        for (Peer* peer : peers)
            if (peers_.count(peer)) peer->Model().SetPeer(nullptr);
    }
    void DropPeers() {
        DropPeers([](Peer&) {});
    }

private:
    std::unordered_set<Peer*> peers_;
};

// The drawn icon of the newest icon data at one size: every image control shows the
// application's icon, so one drawn icon serves them all. Icon is what a backend draws (a pixmap,
// a system icon handle in an owning wrapper); a default Icon is none.
template <class Icon, class Size> class IconCache {
public:
    // The icon of the data at the size, made by make(data, size) when the data or the size is new.
    // Empty data has no icon; data that made none is not tried again.
    template <class Make> const Icon& Get(const std::string& data, const Size& size, Make&& make) {
        if (data.empty()) return none_;
        if (!made_ || data != data_ || !(size == size_)) {
            icon_ = Icon();
            data_ = data;
            size_ = size;
            made_ = true;
            icon_ = make(data_, size_);
        }
        return icon_;
    }

private:
    std::string data_;
    Size size_{};
    bool made_ = false;
    Icon icon_{};
    Icon none_{};
};

}  // namespace qvlc::platform
