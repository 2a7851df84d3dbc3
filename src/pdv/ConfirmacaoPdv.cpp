#include "src/pdv/ConfirmacaoPdv.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <optional>
#include <utility>

#include "src/common/Alertas.h"
#include "src/common/Configuracao.h"
#include "src/common/Log.h"
#include "src/common/Parametros.h"
#include "src/common/Paths.h"
#include "src/common/Relogio.h"
#include "src/pdv/ComunicacaoPdv.h"
#include "src/pdv/LeituraPdv.h"
#include "src/pdv/TabelaControlPdv.h"
#include "src/pdv/VendaPdv.h"
#include "src/tabelas/TabelasVendas.h"

namespace kel {

namespace {

constexpr int kPassoMs = 200;
constexpr int kAntesDeLerMs = 300;
// With no limit configured the wait still ends: after this long the operator decides.
constexpr std::int64_t kLimitePadraoMs = 600 * 1000;

bool& sessaoMulti() {
    static bool aberta = false;
    return aberta;
}

// Any entry, a link included (the reader removes what it may not read).
bool existe(const std::string& arquivo) {
    struct stat st;
    return ::lstat(arquivo.c_str(), &st) == 0;
}

bool decisaoDoOperador(const std::string& texto, const std::string& tituloLog) {
    const bool sim = MSGYESNO(texto, "Atenção!");
    GRAVALOG(tituloLog, std::string("Resposta do usuario: ") + (sim ? "SIM" : "NAO"));
    return sim;
}

// The request read in a round of the wait, or nothing to act on yet: the file went, was not
// a file to read (a link, FIFO or folder: logged and removed), or has no 000-000 while the
// POS may still be writing it (the same version is looked at a few rounds more). A request
// without 000-000 comes back only once the POS has had its time.
std::optional<Requisicao> pedidoNaEspera(const std::string& arquivo, pdv::EsperaSemComando& semComando) {
    pdv::RequisicaoLida lida = pdv::leRequisicao(arquivo);
    if (lida.situacao != pdv::Situacao::Lido) return std::nullopt;
    if (!lida.requisicao.contains("000-000")) {
        if (semComando.aindaEspera(lida.versao)) return std::nullopt;
    } else {
        semComando.esquece();
    }
    return std::move(lida.requisicao);
}

void limpaFormaPagamentoSitef() {
    if (auto& f = ganchosVenda().setFormaPagamentoSitef) f(0);
}

// Finishes the pending payments on the back-end and sets their rows, in the order that
// leaves table and back-end agreeing after a crash at any point: a row says confirmed only
// once the back-end confirmed, and says undone before the back-end undoes (what the program
// leaves pending is undone at the next start anyway). A row still "P" after a crash is
// settled at the next start by the back-end's report.
void finalizaComLinhas(bool lConfirma) {
    if (lConfirma) {
        FINALIZATRANSACAO(true);
        ATUALIZASTATUSVENDASPENDENTES(kStatusAutorizado);
    } else {
        ATUALIZASTATUSVENDASPENDENTES(kStatusDesfeito);
        FINALIZATRANSACAO(false);
    }
}

}  // namespace

bool AUTOMACAOCONFIRMOUTRANSACAO() {
    const double segundos = config::numero("PRN", "TimeWaitImpressao");
    const std::int64_t limite = segundos > 0 ? static_cast<std::int64_t>(segundos * 1000) : kLimitePadraoMs;
    const std::int64_t inicio = relogio::msMonotonico();
    pdv::EsperaSemComando semComando;
    for (;;) {
        relogio::dorme(kPassoMs);
        if (relogio::msMonotonico() - inicio > limite)
            return decisaoDoOperador("Existe uma transação ainda não confirmada pela automação! Confirmar transação?",
                                     "TRANSACAO NAO CONFIRMADA - Passou do tempo de espera de impressao");
        std::string arquivo = paths::achaSemCaixa(pastaRequisicao(), "intpos.001");
        if (!existe(arquivo)) continue;
        relogio::dorme(kAntesDeLerMs);
        arquivo = paths::achaSemCaixa(pastaRequisicao(), "intpos.001");
        if (!existe(arquivo)) continue;
        std::optional<Requisicao> lida = pedidoNaEspera(arquivo, semComando);
        if (!lida) continue;
        Requisicao& req = *lida;
        if (!req.contains("000-000")) {
            pdv::apagaRequisicao(arquivo);
            return decisaoDoOperador("Existe uma transação não confirmada pela automação! Confirmar transação?",
                                     "TRANSACAO NAO CONFIRMADA - Arquivo REQ\\intpos.001 sem o campo 000-000");
        }
        const std::string cmd = req.get("000-000");
        if (cmd == "CNF" || cmd == "NCN" || cmd == "ATV") {
            pdv::apagaRequisicao(arquivo);
            RESPONDERECEBEUSOLICITACAO(req);
            if (cmd == "CNF") return true;
            if (cmd == "NCN") return false;
        }
        // any other request stays where it is until this one has ended
    }
}

void CONCLUITRANSACAODEVENDA(const RetornoTransacao& hRetorno, const std::string& cCentavos,
                             bool lMultiplosPagamentos, bool lEnviarCampo729) {
    GRAVALOG("CONCLUINDO TRANSAÇÃO DE VENDA", "Nº controle: " + retorno::texto(hRetorno, retorno::Controle));
    // The row exists before the back-end decides: whatever ends the program from here on,
    // the next start finds it pending and settles it by what the back-end reports.
    const std::uint32_t registro = GRAVAVENDATABELACONTROL(hRetorno, cCentavos, kStatusPendenteMulti);
    if (lMultiplosPagamentos) {
        sessaoMulti() = true;
    } else {
        const bool sessaoAntes = sessaoMulti();
        const bool decisao = lEnviarCampo729 || AUTOMACAOCONFIRMOUTRANSACAO();
        // A CNF or NCN read during the wait already closed the open session (its status
        // file does): the back-end was finished then, and with it this payment's row.
        const bool encerradaNaEspera = sessaoAntes && !sessaoMulti();
        if (!encerradaNaEspera) {
            sessaoMulti() = false;
            finalizaComLinhas(decisao);
        }
        // The pending row could not be written: the sale's row with its outcome, as late as
        // ever, rather than none.
        if (registro == 0) GRAVAVENDATABELACONTROL(hRetorno, cCentavos, decisao ? kStatusAutorizado : kStatusDesfeito);
    }
    limpaFormaPagamentoSitef();
    GRAVALOG("TRANSAÇÃO DE VENDA CONCLUIDA", "");
}

bool SESSAOMULTITEFEMANDAMENTO() { return sessaoMulti(); }

void ABRESESSAOMULTITEF() { sessaoMulti() = true; }

void FINALIZATRANSACAO(bool lConfirma) {
    auto& g = ganchosVenda();
    if (ISPARAMETRIZADOTEF_SITEF()) {
        if (g.confirmaTransacaoSitef) g.confirmaTransacaoSitef(lConfirma);
    } else if (g.fechaSessaoTef) {
        g.fechaSessaoTef(lConfirma ? 1 : 0);
    }
}

void ENCERRASESSAOMULTITEF(bool lConfirma) {
    if (!sessaoMulti()) return;
    sessaoMulti() = false;
    finalizaComLinhas(lConfirma);
}

namespace venda {
void reiniciaSessao() { sessaoMulti() = false; }
}  // namespace venda

}  // namespace kel
