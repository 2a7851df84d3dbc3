#include "platform/report/QVFastReport.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>

#include "platform/report/ModelosEmbutidos.h"
#include "src/common/Alertas.h"
#include "src/common/NumeroTexto.h"
#include "src/common/Relogio.h"
#include "src/common/Util.h"
#include "src/tabelas/Dbf.h"

namespace kel {

namespace {

std::unique_ptr<QVFastReport>& instancia() {
    static std::unique_ptr<QVFastReport> i;
    return i;
}

int& motores() {
    static int n = 0;
    return n;
}

std::string pastaAtual() {
    std::error_code ec;
    std::string p = std::filesystem::current_path(ec).string();
    if (p.empty() || p.back() != '/') p += '/';
    return p;
}

void naoEncontrado(const std::string& cNome) { MSGSTOP("Relatório não encontrado: " + cNome, "Atenção"); }

}  // namespace

void QVFastReport::registra(relatorio::Conjunto c) {
    for (auto& e : dados_.conjuntos)
        if (e.nome == c.nome) {
            e = std::move(c);
            mudou_ = true;
            return;
        }
    dados_.conjuntos.push_back(std::move(c));
    mudou_ = true;
}

std::optional<bool> QVFastReport::addArray(const std::string& cNome, const Lista& aLinhas, const std::string& cCampos) {
    if (aLinhas.empty()) return std::nullopt;
    relatorio::Conjunto c;
    c.nome = Upper(cNome);
    c.campos = ARRAYNOMESCAMPOSFAST(cCampos);
    c.linhas.reserve(aLinhas.size());
    for (const auto& l : aLinhas) c.linhas.push_back(l.isLista() ? l.lista() : Lista{l});
    registra(std::move(c));
    return true;
}

bool QVFastReport::addDBF(const std::string& cAlias, const std::string& cCampos) {
    dbf::Tabela* t = dbf::areas().area(cAlias);
    if (!t) return false;
    relatorio::Conjunto c;
    c.nome = Upper(cAlias);
    c.campos = ARRAYNOMESCAMPOSFAST(cCampos);
    std::vector<int> pos;
    for (const auto& n : c.campos) pos.push_back(t->indice(n));
    const dbf::Tabela::Posicao antes = t->posicao();
    for (t->vaiTopo(); !t->eof(); t->pula()) {
        Lista l;
        for (int p : pos) l.push_back(p >= 0 ? t->valor(static_cast<std::size_t>(p)) : Valor());
        c.linhas.push_back(std::move(l));
    }
    t->restaura(antes);
    registra(std::move(c));
    return true;
}

bool QVFastReport::addHash(const std::string& cNome, const Mapa& hDados) {
    relatorio::Conjunto c;
    c.nome = Upper(cNome);
    Lista l;
    for (const auto& [k, v] : hDados) {
        c.campos.push_back(k);
        l.push_back(v);
    }
    c.linhas.push_back(std::move(l));
    registra(std::move(c));
    return true;
}

bool QVFastReport::exibirFast() {
    visualizacao_ = relatorio::OpcoesVisualizacao{};
    visualizacao_.edicao = true;
    visualizacao_.botoes = 1273;
    visualizacao_.legendas = true;
    visualizacao_.zoom = 0;
    visualizacao_.estruturaAberta = false;
    defineImpressaoPeloFast();
    if (!preparado()) return false;
    return relatorio::saidaRelatorio().visualiza(documento_, visualizacao_, impressao_);
}

void QVFastReport::finaliza() {
    modelo_.reset();
    dados_ = {};
    valores_.clear();
    documento_ = {};
    motor_ = 0;
    // Last: this object goes with the instance.
    if (instancia().get() == this) std::unique_ptr<QVFastReport> fim = std::move(instancia());
}

void QVFastReport::finalizaVariaveis() {
    prepara();
    separador_ = ',';
}

bool QVFastReport::loadFromFile(const std::string& cArquivo) {
    modelo_.reset();
    limpaVariaveis();
    setDecimal();
    naoEncontrado(cArquivo);
    return false;
}

bool QVFastReport::loadFromResource(const std::string& cNome) {
    limpaVariaveis();
    const relatorio::Modelo* m = relatorio::modeloEmbutido(cNome);
    if (!m) {
        modelo_.reset();
        naoEncontrado(cNome);
        return false;
    }
    modelo_ = *m;
    mudou_ = true;
    return true;
}

void QVFastReport::setDecimal() {
    separador_ = '.';
    mudou_ = true;
}

void QVFastReport::defineImpressaoPeloFast() {
    impressao_ = relatorio::OpcoesImpressao{};
    impressao_.mostraDialogo = true;
}

std::vector<std::string> QVFastReport::defineTamanhoCampos(const std::string& cCampos) const {
    return relatorio::defineTamanhoCampos(cCampos);
}

void QVFastReport::addVariavel(const std::string& cCategoria, const std::string& cNome, const Valor& v) {
    for (auto& e : valores_)
        if (Upper(e.nome) == Upper(cNome)) {
            e = {cCategoria, cNome, v};
            mudou_ = true;
            return;
        }
    valores_.push_back({cCategoria, cNome, v});
    mudou_ = true;
}

void QVFastReport::limpaVariaveis() {
    valores_.clear();
    mudou_ = true;
}

bool QVFastReport::prepara() {
    variaveis_.clear();
    for (const auto& e : valores_) {
        std::string t;
        if (e.valor.isNumero()) {
            t = numero::curto(e.valor.numero());
            for (char& c : t)
                if (c == '.') c = separador_;
        } else if (e.valor.isData()) {
            t = e.valor.data().valida() ? DDMMAAAA(e.valor.data()) : std::string();
        } else {
            t = e.valor.texto();
        }
        variaveis_.push_back({e.categoria, e.nome, std::move(t)});
    }
    dados_.variaveis = variaveis_;
    dados_.dia = relogio::agora().data;
    mudou_ = false;
    if (!modelo_) {
        documento_ = {};
        return false;
    }
    documento_ = relatorio::monta(*modelo_, dados_);
    if (!titulo_.empty()) documento_.titulo = titulo_;
    return true;
}

bool QVFastReport::preparado() { return mudou_ ? prepara() : static_cast<bool>(modelo_); }

bool QVFastReport::imprime() {
    if (!preparado()) return false;
    return relatorio::saidaRelatorio().imprime(documento_, impressao_);
}

bool QVFastReport::imprimeDireto() {
    impressao_.mostraDialogo = false;
    return imprime();
}

bool QVFastReport::exportaPdf(const std::string& cArquivo) {
    if (!preparado()) return false;
    return relatorio::saidaRelatorio().pdf(documento_, cArquivo);
}

void QVFastReport::defineExportacao(const std::string& cPropriedade, const Valor& v) { exportacao_[cPropriedade] = v; }

QVFastReport& PEGAOBJETOFASTREPORT() {
    if (!instancia()) instancia() = std::make_unique<QVFastReport>();
    return *instancia();
}

bool existeObjetoFastReport() { return instancia() != nullptr; }

QVFastReport& INICIARRELATORIOFAST(const std::string& cTitulo) {
    QVFastReport& o = PEGAOBJETOFASTREPORT();
    o.pastaDll_ = pastaAtual();
    o.idioma_ = "Portuguese";
    o.icone_ = "PINPAD2";
    o.titulo_ = cTitulo;
    o.motor_ = ++motores();
    o.mudou_ = true;
    return o;
}

std::string FR_DLLFILEVERSION(const std::string&) { return "1.4.1405.6"; }

std::string DIRETORIOFASTREPORT() { return pastaAtual() + "fr3/"; }

std::string NOMEBACKUPFR3(const std::string& cArquivo) {
    std::string base = cArquivo;
    const std::size_t p = Upper(base).rfind(".FR3");
    if (p != std::string::npos && p + 4 == base.size()) base.erase(p);
    for (int n = 1; n <= 9999; ++n) {
        const std::string nome = base + ".bk" + StrZero(n, 4);
        std::error_code ec;
        if (!std::filesystem::exists(nome, ec)) return nome;
    }
    return base + ".bk9999";
}

bool EXPORTARELATORIOFASTPARAPDF(QVFastReport& oRel, const std::string& cArquivo, bool lMostraDialogo) {
    oRel.defineExportacao("FileName", cArquivo);
    oRel.defineExportacao("ShowDialog", lMostraDialogo);
    if (!oRel.prepara()) return false;
    return oRel.exportaPdf(cArquivo);
}

}  // namespace kel
