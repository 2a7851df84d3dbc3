// The on-screen numeric keypad beside an entry field.
#include "src/dialogs/TecladoTouch.h"

#include <QFrame>
#include <QGuiApplication>
#include <QScreen>
#include <cstdlib>

#include "src/dialogs/Dialogo.h"

namespace kel {

using dialogos::Dialogo;
using dialogos::Entrada;

void AJUSTADIALOGDEACORDOCOMRESOLUCAO(QWidget* oDlg, int nTop, int nLeft) {
    if (!oDlg) return;
    QScreen* s = oDlg->screen() ? oDlg->screen() : QGuiApplication::primaryScreen();
    const int alturaTela = s ? s->geometry().height() : 0;
    int top = nTop;
    if (alturaTela > 0 && top + oDlg->height() > alturaTela) top = alturaTela - oDlg->height();
    if (top < 0) top = std::abs(top);
    oDlg->move(nLeft, top);
}

bool FWTECSIMPLES(int nTop, int nLeft, QWidget* oDlg, Entrada* oGet, ValorTeclado xValor, double nLimite) {
    const bool lNumerico = std::holds_alternative<double*>(xValor);
    double* pNumero = lNumerico ? std::get<double*>(xValor) : nullptr;
    std::string* pTexto = lNumerico ? nullptr : std::get<std::string*>(xValor);
    std::string cBuffer;
    bool lPonto = false, lRet = false;

    Dialogo dlg("TECLADONUMERICO", oDlg);
    auto* moldura = new QFrame(&dlg);
    moldura->setFrameStyle(QFrame::Box | QFrame::Sunken);
    moldura->setGeometry(39, 8, 157 - 39 + 1, 142 - 8 + 1);
    moldura->lower();

    const auto refresca = [&] {
        if (oGet) oGet->atualiza();
    };
    const auto reseta = [&] {
        const auto tam = static_cast<std::size_t>(nLimite > 0 ? nLimite : 0);
        if (pNumero) *pNumero = 0;
        if (pTexto) *pTexto = std::string(tam, ' ');
        refresca();
    };
    const auto copia = [&] {
        if (pNumero) *pNumero = valorDoBuffer(cBuffer);
        if (pTexto) *pTexto = cBuffer;
        refresca();
    };
    static const std::pair<int, const char*> kTeclas[] = {
        {4001, "7"}, {4002, "8"}, {4003, "9"}, {4004, "4"}, {4005, "5"}, {4006, "6"}, {4007, "1"},
        {4008, "2"}, {4009, "3"}, {4012, "0"}, {4013, "."}, {4014, "00"}, {4019, "L"},
    };
    for (const auto& [id, tecla] : kTeclas) {
        const std::string k = tecla;
        dlg.botao(id)->setAcao([&, k] {
            FWTRATAACAOTEC(k, cBuffer, lPonto, lNumerico, nLimite);
            copia();
        });
    }
    dlg.botao(4010)->setAcao([&] {
        lRet = false;
        reseta();
        dlg.reject();
    });
    dlg.botao(4011)->setAcao([&] {
        if (!TESTTAMVAR(nLimite, xValor)) return;
        lRet = true;
        refresca();
        dlg.accept();
    });
    // keyboard keys change the caller's text at once too, as the on-screen keys do
    dlg.aoTeclar = [&](int vk, Qt::KeyboardModifiers) {
        if (!VERTECLA(vk, true)) return false;
        FWTRATAACAOTEC(TRATAKBD(vk, true), cBuffer, lPonto, lNumerico, nLimite);
        copia();
        return true;
    };
    bool primeiraVez = true;
    dlg.aoMostrar = [&] {
        if (!primeiraVez) return;
        primeiraVez = false;
        reseta();
    };
    AJUSTADIALOGDEACORDOCOMRESOLUCAO(&dlg, nTop, nLeft);
    dlg.executa(false);
    return lRet && !dlg.fechadoPorTempo();
}

namespace {

bool teclado(Entrada* oGet, QWidget* oDlg, ValorTeclado xValor, double nLimite) {
    if (auto* t = std::get_if<std::string*>(&xValor); t && *t && nLimite == 0) nLimite = static_cast<double>((*t)->size());
    const QPoint canto = oGet ? oGet->mapToGlobal(QPoint(oGet->width(), 0)) : QPoint(0, 0);
    bool lRet = FWTECSIMPLES(canto.y(), canto.x(), oDlg, oGet, xValor, nLimite);
    if (oGet) oGet->setFocus();
    // the owner was closed by the time-out: nothing more is asked of the entry
    auto* dono = qobject_cast<QDialog*>(oDlg);
    if (dono && dialogos::fechadoPorTempo(dono)) return false;
    if (lRet && oGet && oGet->temValidacao()) lRet = oGet->valida();
    return lRet;
}

}  // namespace

bool TECLADOTOUCH(Entrada* oGet, QWidget* oDlg, double& nValor, double nLimite) {
    return teclado(oGet, oDlg, &nValor, nLimite);
}

bool TECLADOTOUCH(Entrada* oGet, QWidget* oDlg, std::string& cValor, double nLimite) {
    return teclado(oGet, oDlg, &cValor, nLimite);
}

}  // namespace kel
