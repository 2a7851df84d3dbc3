// The operator dialogs seen from the core: plain C++, Windows-1252 text in and out, no Qt.
// Each modal dialog goes through the installed implementation of `Dialogos` (the program
// installs the Qt one, src/dialogs/OperadorQt.h; tests install a recorded operator). Without
// one nothing is chosen (0, false, nothing shown) and a line goes to standard error; the wait
// box still runs its action.
// Thread: GUI thread only; every dialog is modal and returns when it is closed (the
// transaction time-out closes it as left without a choice). Failure: leaving a dialog is an
// answer (0, false), never an error; an exception of the wait box's action passes through.
#pragma once
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "src/common/Restaura.h"
#include "src/common/Valor.h"

namespace kel {

// One row of a hot-key table: virtual-key code, button name and the modifier letters that
// must be held ("A" Alt, "C" Ctrl, "S" Shift, any case; empty: none looked at).
struct TeclaAtalho {
    int nTecla = 0;
    std::string cBotao;
    std::string cModificadores;
};
using TeclasAtalho = std::vector<TeclaAtalho>;

// Amount entry: the amount typed (two decimals), 0 when left, cancelled or timed out.
double PEGAVALOR(const std::string& cTitulo);
// Numbered option list: the chosen position (1-based), 0 when left or timed out.
int SELECIONA(const std::string& cTitulo, const std::string& cColuna, const std::vector<std::string>& aOpcoes);
// Balance display; returns when the operator presses OK.
void MOSTRASALDO(const std::string& cSaldo);
// The five store-receipt lines of a balance enquiry, each ending in CR LF.
std::vector<std::string> MONTACUPOMCONSULTA(const Mapa& hRetorno);
// Yes/no question captioned "Atenção!"; true for Yes.
bool MENSAGEMYESNO(const std::string& cTexto);
// True when the MD5 of "logo.jpg" in the current folder is `cMd5` (lower-case hex).
bool IMAGEMVALIDA(const std::string& cMd5);
// The trimmed text on the clipboard.
void COPIAPARACLIPBOARD(const std::string& cTexto = "");
// Password prompt: true when the operator typed `cSenha` (compared in constant time);
// false when cancelled. The entry is masked and never logged.
bool ACESSOVALIDO(const std::string& cTitulo, const std::string& cSenha);

namespace detail {
// The shop logo's file: "logo.jpg" in the current folder, whatever its letter case.
std::string arquivoLogo();
// Shows the caption-less wait box with the lines, runs `acao` once it is shown, closes it.
void EXECUTACOMAVISO(const std::vector<std::string>& aMensagens, const std::function<void()>& acao);
}  // namespace detail

// Wait box around an action: returns the action's result (an exception passes through).
template <class F>
auto EXECUTACOMAVISO(const std::vector<std::string>& aMensagens, F&& bAcao) {
    using R = std::invoke_result_t<F&>;
    std::exception_ptr erro;
    if constexpr (std::is_void_v<R>) {
        detail::EXECUTACOMAVISO(aMensagens, [&] {
            try {
                bAcao();
            } catch (...) {
                erro = std::current_exception();
            }
        });
        if (erro) std::rethrow_exception(erro);
    } else {
        std::optional<R> r;
        detail::EXECUTACOMAVISO(aMensagens, [&] {
            try {
                r.emplace(bAcao());
            } catch (...) {
                erro = std::current_exception();
            }
        });
        if (erro) std::rethrow_exception(erro);
        return std::move(*r);
    }
}

// The implementation behind the modal dialogs above, one member for each.
class Dialogos {
public:
    virtual ~Dialogos() = default;
    virtual double pegaValor(const std::string& cTitulo) = 0;
    virtual int seleciona(const std::string& cTitulo, const std::string& cColuna,
                          const std::vector<std::string>& aOpcoes) = 0;
    virtual void mostraSaldo(const std::string& cSaldo) = 0;
    virtual void copiaParaClipboard(const std::string& cTexto) = 0;
    virtual bool acessoValido(const std::string& cTitulo, const std::string& cSenha) = 0;
    // Must run `acao` exactly once.
    virtual void executaComAviso(const std::vector<std::string>& aMensagens, const std::function<void()>& acao) = 0;
};
// The installed implementation; nullptr puts back the one without an operator.
Dialogos& dialogosInstalados();
void instalaDialogos(std::shared_ptr<Dialogos> d);
// The same for a scope: what was installed comes back when the guard ends.
Restaura trocaDialogos(std::shared_ptr<Dialogos> d);

// What the dialogs take from other subsystems; empty hooks use the defaults given.
struct GanchosDialogos {
    // The expected logo digest (start-up supervisor); empty: "" (the built-in picture).
    std::function<std::string()> pegaMd5Imagem;
    // The last confirmation message of the Scope flow, for MONTACUPOMCONSULTA; empty: "".
    std::function<std::string()> pegaUltimaMensagemConfirmacao;
    // Folder picker (title, description, start folder) -> the chosen folder, or none when
    // cancelled; empty: the Qt folder dialog.
    std::function<std::optional<std::string>(const std::string&, const std::string&, const std::string&)>
        escolhePasta;
    // A tone of `hz` for `ms` milliseconds; empty: the system beep.
    std::function<void(int hz, int ms)> tom;
};
GanchosDialogos& ganchosDialogos();

}  // namespace kel
