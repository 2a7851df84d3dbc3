// Posted window messages: a window that any thread can queue a message for, to be handled
// later on the window's own (GUI) thread, as Windows' PostMessage does.
#pragma once
#include <cstdint>
#include <memory>

namespace kel::win {

class JanelaMensagens {
public:
    virtual ~JanelaMensagens() = default;
    // Queues the message; false when the window no longer exists. Safe from any thread.
    virtual bool PostMessage(unsigned nMensagem, std::intptr_t nWParam, std::intptr_t nLParam) = 0;
};

// A window handle: shared so that a poster on another thread never outlives its target.
using HWND = std::shared_ptr<JanelaMensagens>;

inline bool PostMessage(const HWND& janela, unsigned nMensagem, std::intptr_t nWParam, std::intptr_t nLParam) {
    return janela && janela->PostMessage(nMensagem, nWParam, nLParam);
}

}  // namespace kel::win
