// A POS-side client: writes one request as a POS does (temporary name, then a rename into
// the request folder), waits for the status file, checks it, waits for the answer when the
// command has one, prints what it got and, when asked, confirms or undoes the sale.
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/win/EscritaAtomica.h"
#include "platform/win/Ini.h"
#include "src/common/NumeroTexto.h"
#include "src/common/Texto.h"
#include "src/pdv/ComunicacaoPdv.h"

namespace {

namespace fs = std::filesystem;
using Relogio = std::chrono::steady_clock;

void uso() {
    std::fprintf(stderr,
                 "uso: pos [--home PASTA] [--req PASTA] [--resp PASTA] [--id ID] [--espera-sts S]\n"
                 "         [--espera-resposta S] [--sem-resposta] [--confirma | --desfaz]\n"
                 "         COMANDO [CHAVE=VALOR ...]\n"
                 "  COMANDO: ATV, CRT, ADM, CNC, CDP, CNF, NCN (ou outro qualquer)\n"
                 "  exemplo: pos --home demo CRT 003-000=1000 011-000=20 --confirma\n"
                 "  saida: 0 atendido; 1 sem status no prazo; 2 status invalido; 3 sem resposta no prazo\n");
}

bool comResposta(const std::string& cmd) { return cmd == "CRT" || cmd == "ADM" || cmd == "CNC" || cmd == "CDP"; }

void escreveAtomico(const std::string& pasta, const std::string& conteudo) {
    kel::win::OpcoesEscrita op;
    op.temporario = "intpos.tmp";
    const std::string alvo = pasta + "/intpos.001";
    auto r = kel::win::gravaAtomico(alvo, conteudo, op);
    if (!r) {
        errno = r.erro;
        std::perror(r.falha == kel::win::EtapaEscrita::Renomeia ? alvo.c_str() : r.temporario.c_str());
        std::exit(1);
    }
}

// Reads the file when it exists and carries the id; false after `segundos`.
bool espera(const std::string& arquivo, const std::string& id, double segundos, std::string& texto) {
    const auto fim = Relogio::now() + std::chrono::duration<double>(segundos);
    for (;;) {
        if (kel::win::ini::leArquivo(arquivo, texto) && kel::pdv::interpreta(texto).get("001-000") == id) return true;
        if (Relogio::now() >= fim) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// Header, id and trailer of a status file.
bool statusValido(const std::string& texto, const std::string& cmd, const std::string& id) {
    const std::string inicio = "000-000 = " + cmd + "\r\n001-000 = " + id + "\r\n999-999 = 0";
    return texto == inicio || texto == inicio + "\r\n";
}

void imprime(const std::string& titulo, const std::string& texto) {
    std::printf("--- %s\n%s", titulo.c_str(), kel::cp1252ParaUtf8(texto).c_str());
    if (!texto.empty() && texto.back() != '\n') std::printf("\n");
    std::fflush(stdout);
}

struct Envio {
    std::string req, resp, cmd, id;
    std::vector<std::string> campos;
    double esperaSts = 7;
};

// 0 when the status came back valid.
int envia(const Envio& e) {
    std::error_code ec;
    fs::remove(e.resp + "/intpos.sts", ec);
    std::string t = "000-000 = " + e.cmd + "\r\n001-000 = " + e.id + "\r\n";
    for (const auto& c : e.campos) {
        auto igual = c.find('=');
        t += kel::utf8ParaCp1252(c.substr(0, igual)) + " = " + kel::utf8ParaCp1252(c.substr(igual + 1)) + "\r\n";
    }
    t += "999-999 = 0\r\n";
    escreveAtomico(e.req, t);
    std::string sts;
    if (!espera(e.resp + "/intpos.sts", e.id, e.esperaSts, sts)) {
        std::fprintf(stderr, "sem intpos.sts em %.1f s\n", e.esperaSts);
        return 1;
    }
    imprime("intpos.sts", sts);
    if (!statusValido(sts, e.cmd, e.id)) {
        std::fprintf(stderr, "intpos.sts invalido\n");
        return 2;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string home = ".", req, resp, id, decisao;
    double esperaSts = 7, esperaResposta = 300;
    bool semResposta = false;
    std::vector<std::string> resto;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto valor = [&]() -> std::string {
            if (i + 1 >= argc) {
                uso();
                std::exit(64);
            }
            return argv[++i];
        };
        if (a == "--home") home = valor();
        else if (a == "--req") req = valor();
        else if (a == "--resp") resp = valor();
        else if (a == "--id") id = valor();
        else if (a == "--espera-sts") esperaSts = kel::numero::lePrefixo(valor());
        else if (a == "--espera-resposta") esperaResposta = kel::numero::lePrefixo(valor());
        else if (a == "--sem-resposta") semResposta = true;
        else if (a == "--confirma") decisao = "CNF";
        else if (a == "--desfaz") decisao = "NCN";
        else if (a == "-h" || a == "--help") return uso(), 0;
        else resto.push_back(a);
    }
    if (resto.empty()) return uso(), 64;
    Envio e;
    e.req = req.empty() ? home + "/REQ" : req;
    e.resp = resp.empty() ? home + "/RESP" : resp;
    e.cmd = resto[0];
    e.id = id.empty() ? std::to_string(std::time(nullptr) % 100000000) : id;
    e.esperaSts = esperaSts;
    for (std::size_t i = 1; i < resto.size(); ++i) {
        if (resto[i].find('=') == std::string::npos) return uso(), 64;
        e.campos.push_back(resto[i]);
    }

    if (comResposta(e.cmd)) {
        std::error_code ec;
        fs::remove(e.resp + "/intpos.001", ec);
    }
    if (int r = envia(e)) return r;
    if (!comResposta(e.cmd) || semResposta) return 0;

    std::string resposta;
    if (!espera(e.resp + "/intpos.001", e.id, esperaResposta, resposta)) {
        std::fprintf(stderr, "sem resposta intpos.001 em %.0f s\n", esperaResposta);
        return 3;
    }
    imprime("intpos.001", resposta);
    std::error_code ec;
    fs::remove(e.resp + "/intpos.001", ec);
    if (decisao.empty()) return 0;

    // The confirmation names the sale it confirms.
    kel::Campos r = kel::pdv::interpreta(resposta);
    Envio c = e;
    c.cmd = decisao;
    c.campos.clear();
    for (const char* k : {"010-000", "012-000", "027-000"})
        if (r.contains(k)) c.campos.push_back(std::string(k) + "=" + kel::cp1252ParaUtf8(r.get(k)));
    return envia(c);
}
