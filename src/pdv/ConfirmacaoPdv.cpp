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
    const char* status = kStatusPendenteMulti;
    if (lMultiplosPagamentos) {
        sessaoMulti() = true;
    } else {
        const bool sessaoAntes = sessaoMulti();
        const bool decisao = lEnviarCampo729 || AUTOMACAOCONFIRMOUTRANSACAO();
        status = decisao ? kStatusAutorizado : kStatusDesfeito;
        // A CNF or NCN read during the wait already closed the open session (its status
        // file does): the back-end was finished then, and must not be finished twice.
        const bool encerradaNaEspera = sessaoAntes && !sessaoMulti();
        if (!encerradaNaEspera) {
            FINALIZATRANSACAO(decisao);
            if (sessaoMulti()) {
                sessaoMulti() = false;
                ATUALIZASTATUSVENDASPENDENTES(status);
            }
        }
    }
    GRAVAVENDATABELACONTROL(hRetorno, cCentavos, status);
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
    FINALIZATRANSACAO(lConfirma);
    ATUALIZASTATUSVENDASPENDENTES(lConfirma ? kStatusAutorizado : kStatusDesfeito);
}

namespace venda {
void reiniciaSessao() { sessaoMulti() = false; }
}  // namespace venda

}  // namespace kel
