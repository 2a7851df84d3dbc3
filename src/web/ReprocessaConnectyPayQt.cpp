// The resend dialog of unsent ConnectyPay sales.
#include <QToolButton>
#include <string>

#include "src/common/Alertas.h"
#include "src/common/Util.h"
#include "src/dialogs/Controles.h"
#include "src/dialogs/Dialogo.h"
#include "src/dialogs/Ferramentas.h"
#include "src/dialogs/Modelos.h"
#include "src/web/ConnectyPay.h"
#include "src/web/ReprocessaConnectyPay.h"

namespace kel {

using dialogos::Dialogo;
using dialogos::Entrada;
namespace ids = connectypay;

namespace {

// Names the template for both steps in CONNECTYPAY_REPROCESSAVENDASPENDENTES: registraModelo files
// the layout under it, then the Dialogo is built from it, so the two must use the same name.
constexpr const char* kModelo = "REPROCESSAVENDASCONNECTYPAY";
constexpr std::size_t kLarguraData = 10;  // "dd/mm/yyyy"

using dialogos::controle;

void registraModelo() {
    // The layout is registered on the first opening only; later openings find it by name and
    // return here.
    if (dialogos::modelo(kModelo)) return;
    using T = dialogos::TipoControle;
    dialogos::registraModelo({kModelo,
                              "Reprocessamento de Vendas Connecty Pay",
                              320,
                              164,
                              {
                                  controle(4002, T::Grupo, 8, 6, 304, 100),
                                  controle(5001, T::Texto, 20, 28, 96, 26, "Data Incial:"),
                                  controle(ids::kIdDataInicial, T::Entrada, 120, 26, 140, 28),
                                  controle(4003, T::Texto, 20, 66, 96, 26, "Data Final:"),
                                  controle(ids::kIdDataFinal, T::Entrada, 120, 64, 140, 28),
                                  controle(ids::kIdProcessar, T::Botao, 40, 116, 112, 38, "&Processar"),
                                  controle(ids::kIdCancelar, T::Botao, 168, 116, 112, 38, "&Cancelar"),
                              }});
}

// The date typed: "dd/mm/yyyy" (separators optional) or "dd/mm/yy" (years of the 2000s);
// anything else, an impossible day included, is the empty date.
Data leData(const std::string& texto) {
    // The length check comes before the conversions, so std::stoi never gets an empty piece.
    // "01/02/25" leaves 010225, read as day 1, month 2, year 25 and then 2025. "1/2/2025" without
    // its zeros also leaves six digits, 122025, whose month 20 does not exist, so the result is
    // the empty date.
    const std::string d = APENASNUMEROS(texto);
    if (d.size() != 8 && d.size() != 6) return {};
    Data r{std::stoi(d.substr(4)), std::stoi(d.substr(2, 2)), std::stoi(d.substr(0, 2))};
    if (d.size() == 6) r.ano += 2000;
    return dataExiste(r) ? r : Data{};
}

// The empty date becomes ten blanks, the same text a new CampoData starts with.
std::string textoData(const Data& d) { return PadR(d.vazia() ? "" : DDMMAAAA(d), kLarguraData); }

// One date entry of the dialog with its spinner: up and down move one day (from today when
// the entry is empty), by the arrow keys or the two small buttons beside it.
class CampoData {
public:
    // The entry is bound to the address of texto_, and the handlers below capture this, so a
    // CampoData must stay where it was built. Tela constructs both fields in place.
    CampoData(Dialogo& dlg, int nId) : entrada_(dlg.entrada(nId)) {
        entrada_->liga(&texto_);
        const QRect g = entrada_->geometry();
        // For an entry 28 high, each button is 14 high and the lower one starts 14 below the top.
        // Taking g.height() - h for the height gives an odd pixel to the buttons instead of losing
        // it.
        const int h = g.height() / 2;
        for (int passo : {1, -1}) {
            auto* b = new QToolButton(&dlg);
            b->setObjectName(QString::number(nId) + (passo > 0 ? QStringLiteral(".cima") : QStringLiteral(".baixo")));
            b->setArrowType(passo > 0 ? Qt::UpArrow : Qt::DownArrow);
            // Without this a click would move the focus out of the entry while its date is being
            // stepped.
            b->setFocusPolicy(Qt::NoFocus);
            b->setGeometry(g.right() + 2, passo > 0 ? g.top() : g.top() + h, 20, g.height() - h);
            QObject::connect(b, &QToolButton::clicked, b, [this, passo] { gira(passo); });
        }
        entrada_->aoTeclar = [this](int nTecla, Qt::KeyboardModifiers) {
            if (nTecla != VK_UP && nTecla != VK_DOWN) return false;
            gira(nTecla == VK_UP ? 1 : -1);
            return true;
        };
    }
    Entrada* entrada() const { return entrada_; }
    Data data() const { return leData(texto_); }
    // Changes the bound string directly, so the entry has to be told to show it again.
    void poe(const Data& d) {
        texto_ = textoData(d);
        entrada_->atualiza();
    }
    void gira(int passo) {
        const Data d = data();
        // Text that is no valid date counts as empty here: either direction replaces it with
        // today, and only the next press moves by a day.
        poe(d.vazia() ? hoje() : somaDias(d, passo));
    }

private:
    Entrada* entrada_;
    std::string texto_ = std::string(kLarguraData, ' ');
};

struct Tela {
    explicit Tela(Dialogo& d) : dlg(d), inicio(d, ids::kIdDataInicial), fim(d, ids::kIdDataFinal) {}
    Dialogo& dlg;
    CampoData inicio, fim;
};

// Runs on the first showing and again after each resend, so the dialog stays open with blank
// dates, ready for another period.
void CONNECTYPAY_INICIATELA(Tela& t) {
    t.inicio.poe({});
    t.fim.poe({});
    t.inicio.entrada()->setFocus();
}

void CONNECTYPAY_REPROCESSA(Tela& t) {
    // Both dates are read before the busy box opens, so the resend works on fixed values.
    const Data dInicio = t.inicio.data(), dFim = t.fim.data();
    int nContador = 0;
    EXECUTACOMAVISO({"Procesasndo Vendas..."},
                    [&] { CONNECTYPAY_REPROCESSAVENDASPENDENTESPARAPERIODO(dInicio, dFim, nContador); });
    if (nContador == 0)
        MSGALERT("Não há vendas para o periodo selecionado!");
    else
        MSGALERT("Foram envida(s) \"" + std::to_string(nContador) + "\" nota(s) para o Connecty pay!");
    CONNECTYPAY_INICIATELA(t);
}

}  // namespace

void CONNECTYPAY_REPROCESSAVENDASPENDENTES() {
    registraModelo();
    Dialogo dlg(kModelo);
    Tela t(dlg);
    // The start date must be given; an empty end date is today and may not come before it.
    t.inicio.entrada()->validacao = [&t] {
        if (!DATAVALIDA(t.inicio.data())) return false;
        t.inicio.poe(t.inicio.data());
        return true;
    };
    t.fim.entrada()->validacao = [&t] {
        // An end date that cannot be read is also the empty date here, so it too is replaced by
        // today before the comparison.
        const Data d = t.fim.data();
        t.fim.poe(d.vazia() ? hoje() : d);
        return DATAMAIORVALIDA(t.inicio.data(), t.fim.data());
    };
    // The buttons take no focus, so pressing one leaves no entry: both rules run first.
    dlg.botao(ids::kIdProcessar)->setAcao([&t] {
        // The start goes first because the end date's rule compares against it. The first entry
        // that fails takes the focus and nothing is sent.
        for (CampoData* c : {&t.inicio, &t.fim}) {
            if (!c->entrada()->valida()) {
                c->entrada()->setFocus();
                return;
            }
        }
        CONNECTYPAY_REPROCESSA(t);
    });
    dlg.botao(ids::kIdCancelar)->setProperty("kelCancela", true);
    dlg.botao(ids::kIdCancelar)->setAcao([&dlg] { dlg.reject(); });
    // Clears the dates only the first time the dialog is shown, so a later showing keeps what was
    // typed.
    bool primeiraVez = true;
    dlg.aoMostrar = [&] {
        if (!primeiraVez) return;
        primeiraVez = false;
        CONNECTYPAY_INICIATELA(t);
    };
    dlg.executa();
}

}  // namespace kel
