// The password prompt. The entry is masked, never logged, and compared in constant time.
#include "src/dialogs/Senha.h"

#include "src/common/Alertas.h"
#include "src/common/Hash.h"
#include "src/common/Util.h"
#include "src/dialogs/Fontes.h"
#include "src/dialogs/OperadorQt.h"

namespace kel {

using dialogos::Dialogo;
using dialogos::Entrada;

namespace {

constexpr std::size_t kTamanhoSenha = 20;

// Digests of equal length, compared without an early exit: the time tells nothing about
// how much of the entry was right, nor about the password's length.
bool iguaisEmTempoConstante(const std::string& a, const std::string& b) {
    const std::string ha = sha256Hex(a), hb = sha256Hex(b);
    unsigned char diferenca = static_cast<unsigned char>(ha.size() ^ hb.size());
    for (std::size_t i = 0; i < ha.size() && i < hb.size(); ++i)
        diferenca |= static_cast<unsigned char>(ha[i] ^ hb[i]);
    return diferenca == 0;
}

void apaga(std::string& s) {
    volatile char* p = s.data();
    for (std::size_t i = 0; i < s.size(); ++i) p[i] = ' ';
}

}  // namespace

bool VALIDASENHA(const std::string& cSenha, const MapaControles& hControles, QDialog* oDlg) {
    const auto* p = hControles.find("Senha");
    auto* oGet = p ? dynamic_cast<Entrada*>(p->data()) : nullptr;
    std::string* pEntrada = oGet ? std::get<std::string*>(oGet->variavel()) : nullptr;
    if (!pEntrada) return false;
    std::string digitada = Trim(*pEntrada);
    const bool ok = iguaisEmTempoConstante(digitada, cSenha);
    apaga(digitada);
    if (ok) {
        if (oDlg) oDlg->accept();
        return true;
    }
    MSGALERT("Senha incorreta!!", "");
    apaga(*pEntrada);
    *pEntrada = std::string(kTamanhoSenha, ' ');
    oGet->atualiza();
    oGet->setFocus();
    return false;
}

bool dialogos::qt::acessoValido(const std::string& cTitulo, const std::string& cSenha) {
    std::string cEntrada(kTamanhoSenha, ' ');
    Dialogo dlg("PEDESENHA");
    dlg.setTitulo(cTitulo);
    dlg.setFonte(dialogos::fonte("Arial", 15, true));
    Entrada* oGet = dlg.entrada(4001);
    oGet->liga(&cEntrada, "@K!");
    oGet->setMascarada(true);
    MapaControles hControles;
    hControles.set("Senha", oGet);
    oGet->validacao = [&] { return VALIDASENHA(cSenha, hControles, &dlg); };
    dlg.botao(6001)->setAcao([oGet] { oGet->valida(); });
    dlg.botao(6002)->setProperty("kelCancela", true);
    dlg.botao(6002)->setAcao([&dlg] { dlg.reject(); });
    dlg.aoMostrar = [oGet] { oGet->setFocus(); };
    const bool ok = dlg.executa() == QDialog::Accepted;
    oGet->clear();
    apaga(cEntrada);
    return ok;
}

}  // namespace kel
