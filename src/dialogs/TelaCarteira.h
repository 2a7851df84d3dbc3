// The payment screen of a wallet back-end, seen from the back-end: plain C++, Windows-1252
// text, no Qt. It shows the wallet, the amount, the order's QR picture and a coloured status
// line, and offers the operator Encerrar, or, after a failed query, the off-line choice
// (Tentar novamente, Cancelar Venda, Fechar Venda). It is about what the operator sees and
// presses, not about widgets.
//
// The shape of src/dialogs/TelaFluxo.h: the abstract screen (TelaCarteira), a plain
// description of its opening (AberturaTelaCarteira) and one factory slot that the Qt side
// fills (src/dialogs/OperadorQt.h), wired in by src/app/Ligacoes.cpp. Without it every
// screen presses Encerrar at once, so a payment with no operator ends on its cancel road.
// The back-end waits through relogio::espera, inside which the GUI serves the operator's
// clicks and keys; tests drive the back-end through a recorded screen
// (tests/support/CarteiraGravada.h) and the Qt screen by finding its controls by id.
//
// The screen registers nothing with the transaction time-out: a payment the customer is
// making is never closed by it.
// Thread: GUI thread only. Calls return at once: nothing here waits or runs a loop of its
// own. Failure: none reported; a picture that does not load leaves the picture empty.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "src/common/Restaura.h"

namespace kel {

struct AberturaTelaCarteira {
    std::string cLegenda;       // the window caption
    std::string cCarteira;      // the wallet, as shown
    std::string cValor;         // the amount text
    std::string cArquivoQrCode;  // the QR picture (PNG); empty: none
    // The screen's template: "TELAFLUXOSHIPAY", or "TELAFLUXOITAU", where `cCarteira` is
    // the charge's id ("ID Transação:") and Encerrar is the only button (no off-line choice).
    std::string cModelo = "TELAFLUXOSHIPAY";
};

// Status-line colours, as Windows colour values (red in the low byte).
namespace corcarteira {
inline constexpr long Amarelo = 65535;
inline constexpr long Ciano = 16776960;
inline constexpr long Vermelho = 255;
inline constexpr long Verde = 65280;
}  // namespace corcarteira

enum class BotaoCarteira { Nenhum, Encerrar, Tentar, Cancelar, Finalizar };

class TelaCarteira {
public:
    virtual ~TelaCarteira() = default;  // closes the screen

    // The status line, in that colour (light text on black).
    virtual void mostraSituacao(const std::string& cTexto, long nCor) = 0;
    // Encerrar takes presses (and its key) or not.
    virtual void habilitaEncerrar(bool lHabilita) = 0;
    // The off-line choice: Tentar, Cancelar and Finalizar (keys F5, F11, F12) in place of
    // Encerrar (F11), or back to Encerrar alone.
    virtual void mostraOpcoesOffline(bool lMostra) = 0;
    virtual void legendaEncerrar(const std::string& cTexto) = 0;
    // The button pressed (by click or key) since the last call, then forgotten.
    virtual BotaoCarteira botaoPressionado() = 0;
    // Still shown.
    virtual bool aberta() const = 0;
};

// Opens the screen: shown at once, not modal, centred and in front.
using FabricaTelaCarteira = std::function<std::unique_ptr<TelaCarteira>(const AberturaTelaCarteira&)>;
std::unique_ptr<TelaCarteira> abreTelaCarteira(const AberturaTelaCarteira& a);
// The factory behind abreTelaCarteira; empty puts back the screen without an operator.
void instalaTelaCarteira(FabricaTelaCarteira f);
// The same for a scope: the factory there before comes back when the guard ends.
Restaura trocaTelaCarteira(FabricaTelaCarteira f);

}  // namespace kel
