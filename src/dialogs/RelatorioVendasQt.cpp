#include "src/dialogs/RelatorioVendasQt.h"

#include <QCheckBox>
#include <QComboBox>

#include "platform/gui/PonteQt.h"
#include "src/common/Relogio.h"
#include "src/dialogs/ConsultaVendasQt.h"
#include "src/dialogs/Dialogo.h"
#include "src/dialogs/Fontes.h"
#include "src/dialogs/Modelos.h"
#include "src/dialogs/RelatorioVendas.h"

namespace kel {

using namespace dialogos;

namespace {

void registraModeloRelatorio() {
    static const bool feito = [] {
        using T = TipoControle;
        registraModelo({"RELATORIOVENDAS", "Relatório de Vendas", 500, 210,
                        {
                            controle(4001, T::Marca, 12, 12, 250, 30, "Relatório 40 Colunas: "),
                            controle(4002, T::Combo, 270, 12, 210, 30),
                            controle(5001, T::Texto, 12, 56, 150, 28, "Informe a data:"),
                            controle(4003, T::Entrada, 165, 54, 135, 32),
                            controle(4004, T::Entrada, 310, 54, 80, 32),
                            controle(5002, T::Texto, 12, 96, 150, 28, "Final:"),
                            controle(4005, T::Entrada, 165, 94, 135, 32),
                            controle(4006, T::Entrada, 310, 94, 80, 32),
                            botao(6001, 120, 146, 120, 50, "OK", "OK", true),
                            botao(6002, 250, 146, 150, 50, "   &Cancelar", "CANCEL", true),
                        }});
        return true;
    }();
    (void)feito;
}

}  // namespace

bool RELATORIOVENDAS(std::string& cTexto) {
    cTexto.clear();
    registraModeloRelatorio();
    Dialogo dlg("RELATORIOVENDAS");
    dlg.setTitulo("Relatório de Vendas");
    dlg.setFonte(fonte("Arial", 15, true));
    auto* oCheck = qobject_cast<QCheckBox*>(dlg.controle(4001));
    auto* oTipo = qobject_cast<QComboBox*>(dlg.controle(4002));
    Texto* oRotulo = dlg.texto(5001);
    Entrada* oInicio = dlg.entrada(4003);
    Entrada* oFim = dlg.entrada(4005);
    std::string cHoraInicio = "0000", cHoraFim = "2359";
    Entrada* oHoraInicio = dlg.entrada(4004);
    Entrada* oHoraFim = dlg.entrada(4006);
    const std::string hoje = dialogos::qt::dataNaTela(relogio::agora().data);
    for (Entrada* e : {oInicio, oFim}) {
        if (!e) continue;
        e->setText(QString::fromStdString(hoje));
        dialogos::qt::ligaSetasData(e);
    }
    if (oHoraInicio) oHoraInicio->liga(&cHoraInicio, "@R 99:99");
    if (oHoraFim) oHoraFim->liga(&cHoraFim, "@R 99:99");
    if (oTipo) {
        for (const char* t : {"Detalhado", "Resumido", "Fechamento PDV"}) oTipo->addItem(gui::paraQt(t));
        oTipo->setCurrentIndex(-1);
        oTipo->setEnabled(false);
    }

    const std::vector<QWidget*> periodo = {dlg.controle(5002), oHoraInicio, oFim, oHoraFim};
    auto focaInicio = [oInicio] {
        if (oInicio) oInicio->setFocus();
    };
    // a day report: its one date, the whole day
    auto layoutDoDia = [&] {
        if (oRotulo) oRotulo->setTexto("Informe a data:");
        if (oFim && oInicio) oFim->setText(oInicio->text());
        cHoraInicio = "0000";
        cHoraFim = "2359";
        for (Entrada* e : {oHoraInicio, oHoraFim})
            if (e) e->atualiza();
        for (QWidget* w : periodo)
            if (w) w->hide();
    };
    if (oTipo)
        QObject::connect(oTipo, &QComboBox::currentIndexChanged, &dlg, [&](int n) {
            if (n + 1 == kRelatorioFechamento) {
                if (oRotulo) oRotulo->setTexto("Período Inicial:");
                for (QWidget* w : periodo)
                    if (w) w->show();
                focaInicio();
            } else {
                layoutDoDia();
            }
        });
    if (oCheck)
        QObject::connect(oCheck, &QCheckBox::toggled, &dlg, [&](bool lLigado) {
            if (!oTipo) return;
            oTipo->setEnabled(lLigado);
            if (lLigado) {
                oTipo->setCurrentIndex(0);
                oTipo->setFocus();
            } else {
                oTipo->setCurrentIndex(-1);
                layoutDoDia();
            }
        });

    bool lResultado = false;
    if (Botao* b = dlg.botao(6001))
        b->setAcao([&] {
            EscolhaRelatorio e;
            e.l40Colunas = oCheck && oCheck->isChecked();
            e.nTipo = e.l40Colunas && oTipo ? oTipo->currentIndex() + 1 : 0;
            e.periodo.dInicio = dataDoCampo(oInicio ? gui::deQt(oInicio->text()) : std::string());
            e.periodo.dFim = dataDoCampo(oFim ? gui::deQt(oFim->text()) : std::string());
            e.periodo.cHoraInicio = cHoraInicio;
            e.periodo.cHoraFim = cHoraFim;
            if (e.nTipo != kRelatorioFechamento) {
                e.periodo.dFim = e.periodo.dInicio;
                e.periodo.cHoraInicio = "0000";
                e.periodo.cHoraFim = "2359";
            }
            std::string texto;
            if (!CONFIRMARELATORIO(e, texto)) {
                focaInicio();
                return;
            }
            cTexto = texto;
            lResultado = true;
            dlg.accept();
        });
    if (Botao* b = dlg.botao(6002)) b->setAcao([&dlg] { dlg.reject(); });
    dlg.aoMostrar = [&] {
        for (QWidget* w : periodo)
            if (w && !(oTipo && oTipo->currentIndex() + 1 == kRelatorioFechamento)) w->hide();
        focaInicio();
    };
    dlg.registraTempo();
    dlg.executa();
    if (dlg.fechadoPorTempo()) return false;
    return lResultado;
}

}  // namespace kel
