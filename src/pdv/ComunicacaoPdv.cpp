#include "src/pdv/ComunicacaoPdv.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/win/Trava.h"
#include "src/common/Configuracao.h"
#include "src/common/Log.h"
#include "src/common/Parametros.h"
#include "src/common/Paths.h"
#include "src/common/Relogio.h"
#include "src/common/Util.h"
#include "src/pdv/ArquivoPdv.h"
#include "src/pdv/CapturaPdv.h"
#include "src/pdv/LeituraPdv.h"

namespace kel {

namespace {

struct Estado {
    int profundidade = 0;  // 1 while a request is handled
    bool pendente = false;  // something arrived during a request and waits for its end
    // A POS that writes in place makes no further file-name change: a file caught
    // half-written (no 000-000 yet) is looked at again by itself.
    pdv::EsperaSemComando semComando;
};

Estado& estado() {
    static Estado e;
    return e;
}

bool existe(const std::string& arquivo) {
    struct stat st;
    return ::stat(arquivo.c_str(), &st) == 0;
}

std::string arquivoRequisicao() { return paths::achaSemCaixa(pastaRequisicao(), "intpos.001"); }

std::string_view apara(std::string_view s) {
    std::size_t i = 0, f = s.size();
    while (i < f && (s[i] == ' ' || s[i] == '\t')) ++i;
    while (f > i && (s[f - 1] == ' ' || s[f - 1] == '\t')) --f;
    return s.substr(i, f - i);
}

// The POS's request is gone for good only when it no longer exists.
bool apagaRequisicao(const std::string& arquivo) {
    if (pdv::apagaRequisicao(arquivo)) return true;
    GRAVALOG(arquivo, std::string("ARQUIVO DE REQUISICAO NAO PODE SER APAGADO: ") + std::strerror(errno) +
                          " - REQUISICAO NAO ATENDIDA");
    return false;
}

void semComando(const win::VersaoEntrada& versao) {
    auto& g = ganchosPdv();
    if (g.verificaDeNovo && estado().semComando.aindaEspera(versao)) g.verificaDeNovo(pdv::kIntervaloReleituraMs);
}

void esqueceSemComando() { estado().semComando.esquece(); }

// Restores what a request switched on, also when an operation ends by an exception.
class Atendimento {
public:
    Atendimento() {
        ++estado().profundidade;
        if (auto& t = ganchosPdv().timers) t(true);
        marcador_ = win::Trava(marcador());
    }
    ~Atendimento() {
        marcador_.solta();
        ::unlink(marcador().c_str());
        try {
            if (auto& t = ganchosPdv().timers) t(false);
        } catch (...) {
        }
        --estado().profundidade;
    }
    Atendimento(const Atendimento&) = delete;
    Atendimento& operator=(const Atendimento&) = delete;

private:
    static std::string marcador() { return paths::junta(paths::programa(), "transacao.tef"); }
    win::Trava marcador_;
};

void despacha(Requisicao& req) {
    auto& g = ganchosPdv();
    const std::string cmd = req.get("000-000");
    auto chama = [&req](const std::function<void(Requisicao&)>& f) {
        if (f) f(req);  // no handler yet: consumed without an answer, like an unknown command
    };
    if (cmd == "CRT") {
        chama(g.venda);
    } else if (cmd == "ATV" || cmd == "CNF" || cmd == "NCN") {
        RESPONDERECEBEUSOLICITACAO(req);
    } else if (cmd == "ADM") {
        chama(g.administrativa);
    } else if (cmd == "CNC") {
        chama(g.cancelamento);
    } else if (cmd == "CDP") {
        // the capture is this module's own: every CDP gets its status and one answer
        if (RESPONDERECEBEUSOLICITACAO(req)) {
            if (g.capturaPinPad)
                g.capturaPinPad(req);
            else
                CAPTURADADOSPINPAD(req);
        }
    }
}

void atende() {
    auto& g = ganchosPdv();
    if (!g.clienteValidado || !g.clienteValidado()) return;
    if (ATUALIZARSISTEMA()) {
        if (g.encerraAplicacao) g.encerraAplicacao();
        return;
    }
    const std::string arquivo = arquivoRequisicao();
    pdv::RequisicaoLida lida = pdv::leRequisicao(arquivo);
    // Nothing there, or nothing to read (a link, a FIFO, a folder: logged and removed).
    if (lida.situacao != pdv::Situacao::Lido) {
        esqueceSemComando();
        return;
    }
    Requisicao& req = lida.requisicao;
    if (!req.contains("000-000")) {
        semComando(lida.versao);
        return;
    }
    esqueceSemComando();
    if (!apagaRequisicao(arquivo)) return;  // dispatched now, it would run again at the next look
    Atendimento atendimento;
    despacha(req);
}

// Entered again from a dialog's loop while a request runs: only ATV is answered; anything
// else (atu.now included) stays until the current request ends.
void atendeDuranteRequisicao() {
    auto& e = estado();
    if (existe(paths::achaSemCaixa(pastaRequisicao(), "atu.now"))) {
        e.pendente = true;
        return;
    }
    const std::string arquivo = arquivoRequisicao();
    pdv::RequisicaoLida lida = pdv::leRequisicao(arquivo);
    if (lida.situacao != pdv::Situacao::Lido) return;
    Requisicao& req = lida.requisicao;
    if (req.get("000-000") != "ATV") {
        e.pendente = true;
        return;
    }
    if (apagaRequisicao(arquivo)) RESPONDERECEBEUSOLICITACAO(req);
}

std::string doisDigitos(int n) {
    char b[8];
    std::snprintf(b, sizeof b, "%02d", n % 100);
    return b;
}

}  // namespace

GanchosPdv& ganchosPdv() {
    static GanchosPdv g;
    return g;
}

void VERIFICASESOLICITOUTRANSACAO(int) {
    auto& e = estado();
    if (e.profundidade > 0) {
        atendeDuranteRequisicao();
        return;
    }
    do {
        e.pendente = false;
        atende();
    } while (e.pendente);
}

namespace pdv {

Requisicao interpreta(std::string texto, Valores v) {
    if (!texto.empty() && texto.back() == '\x1A') texto.pop_back();
    const std::string_view t(texto);
    Requisicao r;
    std::size_t ini = 0;
    while (ini <= t.size()) {
        const std::size_t fim = t.find("\r\n", ini);
        const std::string_view linha = t.substr(ini, fim == std::string_view::npos ? std::string_view::npos : fim - ini);
        ini = fim == std::string_view::npos ? t.size() + 1 : fim + 2;
        const std::size_t igual = linha.find('=');
        if (igual == std::string_view::npos) continue;
        const std::size_t outro = v == Valores::Inteiros ? std::string_view::npos : linha.find('=', igual + 1);
        const std::string_view valor =
            linha.substr(igual + 1, outro == std::string_view::npos ? std::string_view::npos : outro - igual - 1);
        r.set(std::string(apara(linha.substr(0, igual))), std::string(apara(valor)));
    }
    return r;
}

bool emAtendimento() { return estado().profundidade > 0; }

void reinicia() {
    estado() = Estado{};
    esqueceVersaoRegistrada();
}

}  // namespace pdv

Requisicao LERARQUIVOPDV(const std::string& cArquivo) { return pdv::leRequisicao(cArquivo).requisicao; }

bool RESPONDERECEBEUSOLICITACAO(Requisicao& hRequisicao) {
    const std::string cmd = PEGAVALORDOREGISTRO("000-000", hRequisicao);
    const std::string id = PEGAVALORDOREGISTRO("001-000", hRequisicao);
    std::string t = "000-000 = " + cmd + "\r\n";
    t += "001-000 = " + id + "\r\n";
    t += "999-999 = 0";
    if (config::flagS("PRN", "EnviarCRLFNoSts")) t += "\r\n";
    if (!GRAVAARQUIVOPDV("intpos.tmp", "sts", t)) {
        GRAVALOG("ARQUIVO DE STATUS NAO GRAVADO - REQUISICAO NAO ATENDIDA",
                 "Comando: " + cmd + "\r\nIdentificação: " + id + "\r\nPasta: " + pastaResposta());
        return false;
    }

    auto& g = ganchosPdv();
    if ((cmd == "CNF" || cmd == "NCN") && g.sessaoMultiTefEmAndamento && g.sessaoMultiTefEmAndamento() &&
        g.encerraSessaoMultiTef)
        g.encerraSessaoMultiTef(cmd == "CNF");
    return true;
}

void GERAARQUIVOTEFATIVO(Requisicao& hRequisicao) {
    hRequisicao.set("000-000", "ATV");
    RESPONDERECEBEUSOLICITACAO(hRequisicao);
}

void GERAARQUIVOATIVO001() {
    const DataHora a = relogio::agora();
    std::string t = config::flagS("PRN", "GerarAtivo001ComATV") ? "000-000 = ATV\r\n" : "000-000 = TEF\r\n";
    t += "016-000 = " + doisDigitos(a.data.dia) + doisDigitos(a.data.mes) + doisDigitos(a.hora) +
         doisDigitos(a.minuto) + doisDigitos(a.segundo) + "\r\n";
    t += "999-999 = 0\r\n";
    GRAVAARQUIVOPDV("Ativo.tmp", "001", t);
}

bool ATUALIZARSISTEMA() {
    const std::string atu = paths::achaSemCaixa(pastaRequisicao(), "atu.now");
    if (!existe(atu)) return false;
    GRAVAARQUIVOPDV("atu.tmp", "ok", "");
    ::unlink(atu.c_str());
    return true;
}

std::string PEGAVALORDOREGISTRO(const std::string& cChave, const Requisicao& hRequisicao) {
    return hRequisicao.get(cChave, "");
}

std::string FORMATADATA(const std::string& cData) {
    auto parte = [&](std::size_t i, std::size_t n) { return i < cData.size() ? cData.substr(i, n) : std::string(); };
    std::string ano = cData.size() >= 4 ? cData.substr(cData.size() - 4) : cData;
    return parte(0, 2) + "/" + parte(2, 2) + "/" + ano;
}

std::string FORMATAHORA(const std::string& cHora) {
    auto parte = [&](std::size_t i) { return i < cHora.size() ? cHora.substr(i, 2) : std::string(); };
    return parte(0) + ":" + parte(2) + ":" + parte(4);
}

double FORMATAVALOR(const std::string& cValor) {
    std::string s;
    for (char c : cValor)
        if (c != ',' && c != '.') s += c;
    std::size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    bool negativo = i < s.size() && s[i] == '-';
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
    double v = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) v = v * 10 + (s[i] - '0');
    return (negativo ? -v : v) / 100.0;
}

std::string FORMATAVALORTELA(const std::string& cCentavos, const Requisicao& hRequisicao) {
    const std::string moeda = PEGAVALORDOREGISTRO("004-000", hRequisicao);
    const double v = FORMATAVALOR(cCentavos);
    if (moeda == "1") return "US$ " + LTrim(Transform(v, "999,999,999.99"));
    const std::string prefixo = moeda.empty() ? "Valor: " : "R$ ";
    return prefixo + LTrim(Transform(v, "@E 999,999,999.99"));
}

}  // namespace kel
