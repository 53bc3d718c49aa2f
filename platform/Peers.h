#pragma once
// What the peers of every window-system backend share: the guard around the script's event
// handlers and the list of live peers.
#include <exception>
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

}  // namespace qvlc::platform
