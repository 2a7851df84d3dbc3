#include "src/app/DialogoVersao.h"

#include <QApplication>
#include <QStyle>

#include "platform/gui/Aplicacao.h"
#include "src/common/Alertas.h"
#include "src/common/HistoricoVersoes.h"
#include "src/common/PilhaChamadas.h"
#include "src/dialogs/Bitmaps.h"
#include "src/dialogs/Dialogo.h"
#include "src/dialogs/Fontes.h"
#include "src/dialogs/Grade.h"
#include "src/dialogs/Modelos.h"

namespace kel {

namespace {

using dialogos::Alinhamento;
using dialogos::ControleModelo;
using dialogos::TipoControle;

const char* const kTitulo = "Zurivudovud EDO";
// Dialog units of the templates, in pixels.
constexpr int kUnidade = 2;

using dialogos::controle;

void registraModelos() {
    static const bool feito = [] {
        dialogos::registraBitmap("WINFO", [] {
            return QApplication::style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32);
        });
        dialogos::registraModelo({"VERSAOGP", kTitulo, 200 * kUnidade, 64 * kUnidade,
                                  {
                                      controle(5001, TipoControle::Imagem, 16, 20, 32, 32),
                                      controle(4001, TipoControle::Texto, 64, 16, 320, 24, "Versão do aplicativo:"),
                                      controle(4002, TipoControle::Texto, 64, 44, 320, 24),
                                      controle(6001, TipoControle::Botao, 64, 84, 120, 32, "&OK"),
                                      controle(6002, TipoControle::Botao, 194, 84, 190, 32, "&Histórico de Versões"),
                                  }});
        dialogos::registraModelo({"VERSAOGP_HISTORICO", "Histórico de Versões do Zurivudovud EDO", 456 * kUnidade,
                                  270 * kUnidade,
                                  {controle(101, TipoControle::Grade, 9, 8, 447 * kUnidade, 262 * kUnidade)}});
        return true;
    }();
    (void)feito;
}

// Esc closes dialogs while the history is open, as it was before afterwards.
struct EscFecha {
    bool antes = gui::escFechaDialogos();
    EscFecha() { gui::setEscFechaDialogos(true); }
    ~EscFecha() { gui::setEscFechaDialogos(antes); }
};

void dialogoVersao() {
    registraModelos();
    dialogos::Dialogo dlg("VERSAOGP");
    dlg.setFonte(dialogos::fonte("Arial", 14, true));
    dlg.imagem(5001)->carregaRecurso("WINFO");
    dlg.texto(4002)->setTexto(RETORNAVERSAOVARARIZIZAVIVIVOR());
    dlg.botao(6001)->setAcao([&dlg] { dlg.accept(); });
    dlg.botao(6002)->setAcao([] { HISTORICOVERSOES(); });
    dlg.aoMostrar = [] { QApplication::beep(); };
    dlg.executa(true);
}

}  // namespace

void HELPINDEX(bool lCtrl) {
    KEL_CHAMADA();
    if (lCtrl) {
        MSGINFO(TEXTOPILHACHAMADAS(), kTitulo);
        return;
    }
    dialogoVersao();
}

void HISTORICOVERSOES() {
    KEL_CHAMADA();
    registraModelos();
    EscFecha esc;
    Lista aLinhas;
    for (const LinhaHistorico& l : ARRAYHISTORICOVERSOES()) aLinhas.emplace_back(Lista{Valor(l.versao), Valor(l.texto)});

    dialogos::Dialogo dlg("VERSAOGP_HISTORICO");
    dialogos::Grade* oBrw = dlg.grade(101);
    oBrw->setFont(dialogos::fonte("Courier New", 13));
    oBrw->adicionaColuna(1, "Versão", 50, Alinhamento::Centro);
    oBrw->adicionaColuna(2, "Alterações", 800);
    CONFIGURAXBROWSE(oBrw);
    oBrw->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    oBrw->setArray(&aLinhas);
    // one cell for the rows of a version
    for (std::size_t i = 0; i < aLinhas.size();) {
        std::size_t fim = i + 1;
        while (fim < aLinhas.size() && aLinhas[fim].lista()[0] == aLinhas[i].lista()[0]) ++fim;
        if (fim - i > 1) oBrw->setSpan(static_cast<int>(i), 0, static_cast<int>(fim - i), 1);
        i = fim;
    }
    dlg.executa(true);
}

}  // namespace kel
