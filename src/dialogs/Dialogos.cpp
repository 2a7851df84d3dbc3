/*
 * Sends each operator dialog the core asks for to one shared implementation object, so that the
 * core can question the operator without knowing the screen. The free functions fetch that object
 * at each call and pass their arguments on unchanged, and installing or swapping one takes effect
 * from the next call. Until something is installed, a default object answers 0 or false. A second
 * shared object holds the hooks that other subsystems fill, one of which supplies the message of
 * the balance receipt.
 */
#include "src/dialogs/Dialogos.h"

#include <cstdio>

#include "src/common/Alertas.h"
#include "src/common/Hash.h"
#include "src/common/Paths.h"
#include "src/common/Texto.h"

namespace kel {

namespace {

// No operator: nothing is chosen, and the wait box only runs its action.
class SemOperador : public Dialogos {
public:
    double pegaValor(const std::string& cTitulo) override {
        aviso("PEGAVALOR", cTitulo);
        return 0;
    }
    int seleciona(const std::string& cTitulo, const std::string&, const std::vector<std::string>&) override {
        aviso("SELECIONA", cTitulo);
        return 0;
    }
    void mostraSaldo(const std::string& cSaldo) override { aviso("MOSTRASALDO", cSaldo); }
    void copiaParaClipboard(const std::string&) override { aviso("COPIAPARACLIPBOARD", ""); }
    bool acessoValido(const std::string& cTitulo, const std::string&) override {
        aviso("ACESSOVALIDO", cTitulo);
        return false;
    }
    // The action runs before this returns: the EXECUTACOMAVISO template dereferences the result
    // that the action leaves behind, so skipping it would read an empty optional.
    void executaComAviso(const std::vector<std::string>&, const std::function<void()>& acao) override { acao(); }

private:
    static void aviso(const char* cDialogo, const std::string& cTexto) {
        std::fprintf(stderr, "[sem operador] %s %s\n", cDialogo, cp1252ParaUtf8(cTexto).c_str());
    }
};

// Created on first use, so a call during static initialisation finds it ready. The pointer is
// never null, because both writers below turn nullptr into a SemOperador.
std::shared_ptr<Dialogos>& instalados() {
    static std::shared_ptr<Dialogos> d = std::make_shared<SemOperador>();
    return d;
}

}  // namespace

// The reference does not keep the object alive; fetch it again after an install.
Dialogos& dialogosInstalados() { return *instalados(); }
void instalaDialogos(std::shared_ptr<Dialogos> d) { instalados() = d ? std::move(d) : std::make_shared<SemOperador>(); }
Restaura trocaDialogos(std::shared_ptr<Dialogos> d) {
    return troca(instalados(), d ? std::move(d) : std::make_shared<SemOperador>());
}

GanchosDialogos& ganchosDialogos() {
    static GanchosDialogos g;
    return g;
}

double PEGAVALOR(const std::string& cTitulo) { return dialogosInstalados().pegaValor(cTitulo); }

int SELECIONA(const std::string& cTitulo, const std::string& cColuna, const std::vector<std::string>& aOpcoes) {
    return dialogosInstalados().seleciona(cTitulo, cColuna, aOpcoes);
}

void MOSTRASALDO(const std::string& cSaldo) { dialogosInstalados().mostraSaldo(cSaldo); }

void COPIAPARACLIPBOARD(const std::string& cTexto) { dialogosInstalados().copiaParaClipboard(cTexto); }

bool ACESSOVALIDO(const std::string& cTitulo, const std::string& cSenha) {
    return dialogosInstalados().acessoValido(cTitulo, cSenha);
}

std::vector<std::string> MONTACUPOMCONSULTA(const Mapa& hRetorno) {
    // Calling an empty std::function throws, hence the test. A missing hook or "Bandeira" leaves
    // empty text and the receipt still has five lines.
    const auto& g = ganchosDialogos().pegaUltimaMensagemConfirmacao;
    const std::string cMensagem = g ? g() : std::string();
    const Valor* b = hRetorno.find("Bandeira");
    const std::string cBandeira = b ? b->texto() : std::string();
    return {"\r\n", " CONSULTA SALDO - " + cBandeira + " \r\n", "\r\n", " " + cMensagem + " \r\n", "\r\n"};
}

bool MENSAGEMYESNO(const std::string& cTexto) { return MSGYESNO(cTexto, "Atenção!"); }

bool IMAGEMVALIDA(const std::string& cMd5) {
    // An empty digest is refused before the file is looked for.
    if (cMd5.empty()) return false;
    return md5ArquivoHex(detail::arquivoLogo()) == cMd5;
}

namespace detail {

std::string arquivoLogo() { return paths::achaSemCaixa(paths::atual(), "logo.jpg"); }

void EXECUTACOMAVISO(const std::vector<std::string>& aMensagens, const std::function<void()>& acao) {
    dialogosInstalados().executaComAviso(aMensagens, acao);
}

}  // namespace detail

}  // namespace kel
