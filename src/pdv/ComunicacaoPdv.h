// The POS file protocol's request side: the request file intpos.001, its parsed form, the
// request handler with its dispatch on field 000-000, the busy marker transacao.tef, the
// updater handshake atu.now/atu.ok, the status file intpos.sts and the liveness file
// Ativo.001.
#pragma once
#include <functional>
#include <string>

#include "src/common/Valor.h"

namespace kel {

// The parsed request: field key -> trimmed value, in file order.
using Requisicao = Campos;

// What the request loop calls outside its own module. Empty hooks do nothing; an empty
// command handler sends its command down the unknown-command road (consumed, no answer),
// except CDP's, whose capture is the protocol's own (src/pdv/CapturaPdv.h).
struct GanchosPdv {
    std::function<bool()> clienteValidado;      // the start-up supervisor brought the system up
    std::function<void()> encerraAplicacao;     // ends the program
    std::function<void(bool emRequisicao)> timers;  // true: idle message off, time-out on
    std::function<void(int ms)> verificaDeNovo;     // runs the request handler again after ms
    std::function<bool()> sessaoMultiTefEmAndamento;
    std::function<void(bool confirma)> encerraSessaoMultiTef;  // closes it on CNF (true) / NCN
    std::function<void(Requisicao&)> venda;           // CRT
    std::function<void(Requisicao&)> administrativa;  // ADM
    std::function<void(Requisicao&)> cancelamento;    // CNC
    std::function<void(Requisicao&)> capturaPinPad;   // CDP, after its status file (empty: CAPTURADADOSPINPAD)
};
GanchosPdv& ganchosPdv();

// The request handler, called once for every request-folder message.
void VERIFICASESOLICITOUTRANSACAO(int nChamada = 0);

// Reads a request (or answer) file by the protocol's rules and logs its raw text.
Requisicao LERARQUIVOPDV(const std::string& cArquivo);
// Status file intpos.sts for the request; on CNF/NCN also closes an open multi-payment
// session. False (logged) when the status file could not be written: the POS never learns
// that the request arrived, so nothing of it may run (the session then stays open).
bool RESPONDERECEBEUSOLICITACAO(Requisicao& hRequisicao);
// Sets 000-000 to "ATV" and writes the status file for it.
void GERAARQUIVOTEFATIVO(Requisicao& hRequisicao);
void GERAARQUIVOATIVO001();
// True when atu.now was in the request folder (atu.ok written, atu.now deleted).
bool ATUALIZARSISTEMA();

std::string PEGAVALORDOREGISTRO(const std::string& cChave, const Requisicao& hRequisicao);
std::string FORMATADATA(const std::string& cData);  // "DDMMYYYY" -> "DD/MM/YYYY"
std::string FORMATAHORA(const std::string& cHora);  // "hhmmss" -> "hh:mm:ss"
double FORMATAVALOR(const std::string& cValor);     // cents text -> reais
std::string FORMATAVALORTELA(const std::string& cCentavos, const Requisicao& hRequisicao);

namespace pdv {
// How a line's value is taken: up to the next "=" (the POS's requests, as they have always
// been read) or everything after the first "=" (answers, whose receipt lines may hold "=").
enum class Valores { AteOutroIgual, Inteiros };
// Parses the bytes of a request file (the reading rules of LERARQUIVOPDV, without I/O).
Requisicao interpreta(std::string texto, Valores v = Valores::AteOutroIgual);
// Whether a request is being handled now (the handler is running).
bool emAtendimento();
// Tests: forget the handler's state between requests.
void reinicia();
}  // namespace pdv

}  // namespace kel
