#include "src/pdv/VendaAvulsa.h"

#include "platform/report/QVFastReport.h"
#include "src/common/Configuracao.h"
#include "src/common/Log.h"
#include "src/common/Parametros.h"
#include "src/common/Paths.h"
#include "src/common/Relogio.h"
#include "src/common/Util.h"
#include "src/dialogs/Dialogos.h"
#include "src/dialogs/DialogosAvulsa.h"
#include "src/pdv/Administrativo.h"
#include "src/pdv/LeituraPdv.h"
#include "src/pdv/VendaPdv.h"

namespace kel {

namespace {

std::string semAspas(std::string s) {
    std::erase(s, '"');
    return s;
}

std::string tres(long long n) { return StrZero(n, 3); }

// The count of a field as a whole number; nothing absurd: a count beyond the protocol's
// three digits is cut there.
long long contagem(const Requisicao& r, const std::string& chave) {
    const double v = Val(r.get(chave));
    if (!(v > 0)) return 0;
    return v > 999 ? 999 : static_cast<long long>(v);
}

}  // namespace

Requisicao GERAHASHDEVENDA(const std::string& cComando, double nValor) {
    const DataHora t = relogio::agora();
    const std::string id = StrZero(t.data.mes, 2) + StrZero(t.data.dia, 2) + StrZero(t.hora, 2) +
                           StrZero(t.minuto, 2) + StrZero(t.segundo, 2);
    Requisicao r;
    r.set("000-000", cComando);
    r.set("001-000", id);
    r.set("002-000", id);
    r.set("003-000", std::to_string(nValor > 0 ? centavos(nValor) : 0));
    r.set("004-000", "0");
    r.set("999-999", "0");
    return r;
}

std::vector<std::string> LINHASCOMPROVANTE(const Requisicao& hResposta) {
    std::vector<std::string> v;
    for (long long i = 1, n = contagem(hResposta, "028-000"); i <= n; ++i)
        v.push_back(semAspas(hResposta.get("029-" + tres(i))));
    if (hResposta.find("714-000")) {
        v.insert(v.end(), 3, std::string());
        for (long long i = 1, n = contagem(hResposta, "714-000"); i <= n; ++i)
            v.push_back(semAspas(hResposta.get("715-" + tres(i))));
    }
    return v;
}

bool IMPRIMECOMPROVANTE(const Requisicao& hRequisicao) {
    const std::string arquivo = paths::junta(pastaResposta(), "intpos.001");
    const pdv::RequisicaoLida lida = pdv::leRequisicao(arquivo, pdv::Valores::Inteiros);
    if (lida.situacao != pdv::Situacao::Lido) return false;
    const Requisicao& resposta = lida.requisicao;
    // A POS request served meanwhile may have left its own answer: that one is the POS's.
    if (resposta.get("000-000") != hRequisicao.get("000-000") ||
        resposta.get("001-000") != hRequisicao.get("001-000")) {
        GRAVALOG("VENDA AVULSA", "RESPOSTA DE OUTRA REQUISICAO NA PASTA - COMPROVANTE NAO IMPRESSO");
        return false;
    }
    pdv::apagaRequisicao(arquivo);
    if (!resposta.find("009-000") || Val(resposta.get("009-000")) != 0) return false;
    const std::vector<std::string> linhas = LINHASCOMPROVANTE(resposta);
    if (linhas.empty()) return false;

    Lista aLinhas;
    aLinhas.reserve(linhas.size());
    for (const std::string& l : linhas) {
        Lista linha(1);
        linha[0] = Valor(l);
        aLinhas.emplace_back(std::move(linha));
    }
    QVFastReport& oRel = INICIARRELATORIOFAST("Comprovante");
    oRel.addArray("aLinhas", aLinhas, "linha,C");
    oRel.loadFromResource("COMPROVANTE");
    oRel.finalizaVariaveis();
    oRel.defineExportacao("PageBreaks", Valor(false));
    oRel.defineExportacao("OEMConvert", Valor(false));
    bool lEnviado = true;
    if (config::flagS("PRN", "ImprimirDireto"))
        lEnviado = oRel.imprimeDireto();
    else
        oRel.exibirFast();
    oRel.finaliza();
    return lEnviado;
}

void PROCESSAVENDAAVULSA() {
    if (pdv::emAtendimento()) {
        GRAVALOG("VENDA AVULSA", "REQUISICAO DO PDV EM ATENDIMENTO - VENDA AVULSA NAO INICIADA");
        return;
    }
    const std::optional<int> opcao = SELECIONAVENDAAVULSA();
    if (!opcao) return;
    Requisicao req;
    if (*opcao == opcaoavulsa::Venda) {
        const double nValor = PEGAVALOR("Venda Avulsa");
        if (!(nValor > 0)) return;
        req = GERAHASHDEVENDA("CRT", nValor);
        PROCESSATRANSACAODEVENDA(req, true);
    } else {
        // A refund is guarded by the same password whoever starts it.
        const std::string senha = Trim(config::texto("PRN", "SenhaEstorno", std::string()));
        if (!senha.empty() && !ACESSOVALIDO("Zurivudovud EDO -- Função ESTORNO", senha)) return;
        req = GERAHASHDEVENDA("ADM", 0);
        ESTORNATRANSACAO(req);
    }
    IMPRIMECOMPROVANTE(req);
}

bool VENDAAVULSA() {
    PROCESSAVENDAAVULSA();
    return true;
}

}  // namespace kel
