// A loopback stand-in for the Itau Digital Cash PIX API, on ServidorHttp, as strict as the
// bank is for what this POS sends. One server holds the three environments under their own
// base paths: the production authentication base (urlAutenticacao(), ".../auth"), the
// production API base (urlApi(), ".../api") and the sandbox (urlSandbox(), ".../sandbox"),
// which serves both the token and the API. A token is good only in the environment that
// issued it.
//
//   kel::fakes::ItauFalso itau;                       // started
//   itau.consultas({ConsultaItau::de("ATIVA"), ConsultaItau::de("CONCLUIDA")});
//   itau.falha("PUT", "cob", {500, R"({"status":500,"detail":"Erro"})"});
//   ... the code under test talks to it ...
//   itau.cobranca(txid)->estado, itau.requisicoes("PATCH", "cob"), itau.recusas()
//
// What it checks, refusing (and journalling in recusas()) what the bank would refuse:
// - the token: POST, Content-Type application/x-www-form-urlencoded, a form of exactly
//   grant_type=client_credentials, client_id and client_secret (percent-decoded) equal to the
//   configured ones (else 401 {"error":"invalid_client"});
// - every API request: "Authorization: Bearer <a live token of that environment>" (else 401);
// - a new charge (PUT cob/<txid>): a txid of 26 to 35 letters and digits, not used before;
//   Content-Type application/json; a JSON object with "calendario"."expiracao" (digits),
//   "valor"."original" (a text of digits with a point and two decimals, above 0) and "chave"
//   equal to the shop's PIX key (else 400 with status and detail);
// - the QR picture, a query, a cancel: a known txid (else 404); a cancel (PATCH): a JSON body
//   {"status":"REMOVIDA_PELO_USUARIO_RECEBEDOR"} of a charge still "ATIVA" (else 400);
// - a refund (PUT pix/<endToEndId>/devolucao/<id>): a known endToEndId, an id of 1 to 35
//   letters and digits not used before, a JSON object {"valor": text with two decimals} no
//   more than what is left of the payment (else 400 or 404);
// - any other method or path: 404.
// Charges are "ATIVA" until the script of queries moves them; a paid one ("CONCLUIDA") has one
// pix element, whose "devolucoes" appears with its first refund.
// Scripted answers: consultas() (each query of a charge takes the next step: a new state,
// then the charge's answer; or a raw answer), falha() (the next requests of that method and
// kind answer the given raw answer, the checks above skipped). Handlers run on the server's
// threads; every member is guarded.
#pragma once

#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "fakes/RespostasFalsas.h"
#include "fakes/ServidorHttp.h"

namespace kel::fakes {

struct ConsultaItau {
    std::optional<std::string> estado;  // the charge's new state before it answers
    std::optional<RespostaCrua> crua;   // or this answer instead of the charge's

    static ConsultaItau de(std::string e) {
        ConsultaItau c;
        c.estado = std::move(e);
        return c;
    }
    static ConsultaItau resposta(int status, std::string corpo, int atrasoMs = 0) {
        ConsultaItau c;
        c.crua = RespostaCrua{status, std::move(corpo), atrasoMs, 1};
        return c;
    }
};

struct CobrancaItau {
    std::string txid, estado = "ATIVA", ambiente, original, chave, corpo;
    std::string endToEnd;                 // once paid
    std::vector<std::string> devolucoes;  // refund ids
    std::vector<std::string> valoresDevolvidos;
};

class ItauFalso {
public:
    ItauFalso();

    std::string urlAutenticacao() const { return srv_.url() + "/auth"; }
    std::string urlApi() const { return srv_.url() + "/api"; }
    std::string urlSandbox() const { return srv_.url() + "/sandbox"; }
    ServidorHttp& servidor() { return srv_; }

    void credenciais(std::string cliente, std::string segredo);
    void chavePix(std::string chave);
    void vidaToken(int segundos);
    void consultas(std::vector<ConsultaItau> passos);
    // Kinds: "token", "cob" (PUT, GET and PATCH of a charge), "qrcode", "devolucao".
    void falha(const std::string& metodo, const std::string& tipo, RespostaCrua r);
    // The customer pays the instant a cancel arrives, so the bank refuses the cancel.
    void pagaNoCancelamento(bool v);
    // Refunds answer "EM_PROCESSAMENTO" instead of "DEVOLVIDO".
    void devolucaoEmProcessamento(bool v);
    // "calendario"."criacao" of new charges.
    void criacao(std::string c);
    // A charge that exists at the bank (paid when `paga`), as one made by an earlier run.
    void criaCobranca(const std::string& txid, const std::string& original, bool paga, const std::string& ambiente = "api");
    void revogaTokens();

    std::string ultimoToken() const;
    std::optional<CobrancaItau> cobranca(const std::string& txid) const;
    std::vector<CobrancaItau> cobrancas() const;
    std::vector<RequisicaoGravada> requisicoes() const { return srv_.requisicoes(); }
    // The requests of a method and kind (as falha()), in order.
    std::vector<RequisicaoGravada> requisicoes(const std::string& metodo, const std::string& tipo) const;
    std::vector<std::string> recusas() const;

    // The kind of a path ("token", "cob", "qrcode", "devolucao"; "" for none), its environment
    // ("auth", "api", "sandbox") and its ids.
    struct Alvo {
        std::string tipo, ambiente, id, id2;
    };
    static Alvo alvo(const std::string& metodo, const std::string& caminho);

private:
    using Rq = httplib::Request;
    using Rs = httplib::Response;
    void atende(const Rq& rq, Rs& rs);
    void recusa(Rs& rs, int status, const std::string& detalhe, const std::string& onde);
    bool autorizado(const Rq& rq, const std::string& ambiente, Rs& rs, const std::string& onde);
    void token(const Rq& rq, const std::string& ambiente, Rs& rs);
    void novaCobranca(const Rq& rq, const Alvo& a, Rs& rs);
    void qrCode(const Alvo& a, Rs& rs);
    void consulta(const Alvo& a, Rs& rs);
    void cancela(const Rq& rq, const Alvo& a, Rs& rs);
    void devolve(const Rq& rq, const Alvo& a, Rs& rs);
    CobrancaItau* acha(const std::string& txid, const std::string& ambiente);
    void paga(CobrancaItau& c);
    std::string corpoCobranca(const CobrancaItau& c) const;

    ServidorHttp srv_;
    mutable std::mutex mutex_;
    std::string cliente_ = "cli-itau-01", segredo_ = "seg+redo&=/ %", chave_ = "+5511987654321";
    int vida_ = 300;
    int emitidos_ = 0, pagos_ = 0;
    std::map<std::string, std::string> tokens_;  // token -> environment ("api" for the production pair)
    std::string ultimoToken_;
    std::deque<ConsultaItau> consultas_;
    FalhasInjetadas falhas_;
    bool pagaNoCancelamento_ = false, emProcessamento_ = false;
    std::string criacao_ = "2024-03-05T09:15:42.120Z";
    std::vector<CobrancaItau> cobrancas_;
    std::vector<std::string> idsDevolucao_;
    std::vector<std::string> recusas_;
};

}  // namespace kel::fakes
