#include "src/app/ZurivudovudEdo.h"

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>

#include "platform/gui/Aplicacao.h"
#include "platform/gui/Caixas.h"
#include "platform/gui/Erros.h"
#include "platform/gui/Tray.h"
#include "platform/win/Trava.h"
#include "src/app/MyWindow.h"
#include "src/app/Timers.h"
#include "src/common/Alertas.h"
#include "src/common/Configuracao.h"
#include "src/common/Parametros.h"
#include "src/common/PilhaChamadas.h"
#include "src/common/Paths.h"
#include "src/common/Relogio.h"
#include "src/pdv/ComunicacaoPdv.h"
#include "src/pdv/MonitoraDiretorio.h"

namespace kel {

namespace {

struct Programa {
    int travaAberto = -1;  // aberto.tef, held for the program's life
    std::map<std::string, std::unique_ptr<gui::TIcon>> iconesTray;
    std::unique_ptr<gui::TTrayIcon> tray;
    std::string chaveIcone;  // the IconesTray key the tray shows
    std::unique_ptr<MyWindow> janela;
    bool janelaAtiva = false;  // oWindow is empty once the program is ending
    bool validado = false;     // the default supervisor's mark
    bool tabelasAbertas = false;  // until then nothing is served and no back-end started
    std::function<void(int)> saidaImediata;
};

Programa& prg() {
    static Programa p;
    return p;
}

// The program waits this long for the lock after ending stuck copies; a second instance
// that still cannot take it ends instead of sharing folders, tables and configuration.
constexpr int kEsperaTravaMs = 3000;
constexpr int kPassoTravaMs = 200;
const char* kJaEmExecucao = "Zurivudovud EDO já esta sendo executado!";

void saiImediatamente(int codigo) {
    if (prg().saidaImediata) return prg().saidaImediata(codigo);
    std::fflush(nullptr);
    std::_Exit(codigo);
}

std::string hojeAAAAMMDD() {
    const DataHora a = relogio::agora();
    char b[16];
    std::snprintf(b, sizeof b, "%04d%02d%02d", a.data.ano % 10000, a.data.mes % 100, a.data.dia % 100);
    return b;
}

bool validacaoPadrao(bool lForcar) {
    auto& p = prg();
    if (p.validado && !lForcar) return true;
    p.validado = true;
    if (MyWindow* w = oWindow()) MONITORARDIRETORIO(w->hWnd(), pastaRequisicao());
    return oWindow() != nullptr;
}

GanchosApp padroes() {
    GanchosApp g;
    g.inicializaDriverQvdbc = [] { return true; };
    g.validaConexaoCliente = validacaoPadrao;
    g.clienteValidado = [] { return prg().validado; };
    g.sistemaConectado = [] { return prg().validado; };
    g.tentativasConexaoEsgotadas = [] { return false; };
    g.abreTabelas = [](bool) { return true; };
    g.apagaRegistrosAntigos = [] { return true; };
    return g;
}

void chama(const std::function<void()>& f) {
    if (f) f();
}

// --home DIR / --home=DIR; "" when absent, "-" when given without a folder.
std::string pastaDeHome(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--home") return i + 1 < argc ? argv[i + 1] : "-";
        if (a.rfind("--home=", 0) == 0) return a.size() > 7 ? a.substr(7) : "-";
    }
    return "";
}

}  // namespace

GanchosApp& ganchosApp() {
    static GanchosApp g = padroes();
    return g;
}

void restauraGanchosApp() {
    ganchosApp() = padroes();
    prg().validado = false;
    prg().tabelasAbertas = false;
}

MyWindow* oWindow() { return prg().janelaAtiva ? prg().janela.get() : nullptr; }

bool SISTEMAJAESTAEMEXECUCAO() {
    auto& p = prg();
    const std::string arquivo = paths::junta(paths::programa(), "aberto.tef");
    p.travaAberto = win::abreExclusivo(arquivo);
    if (p.travaAberto >= 0) return false;
    if (config::flagS("PRN", "MatarProcesso", "N")) {
        MATAPROCESSOSPRESOS();
        for (int esperado = 0; p.travaAberto < 0 && esperado < kEsperaTravaMs; esperado += kPassoTravaMs) {
            p.travaAberto = win::abreExclusivo(arquivo);
            if (p.travaAberto < 0) relogio::espera(kPassoTravaMs);
        }
        if (p.travaAberto >= 0) return false;
    }
    gui::CAIXAESPERA(kJaEmExecucao, 1000);
    return true;
}

void MATAPROCESSOSPRESOS(const std::string& exe, const std::string& cTrava) {
    const std::string trava = cTrava.empty() ? paths::junta(paths::programa(), "aberto.tef") : cTrava;
    for (pid_t pid : win::processosComArquivo(trava, exe, ::getuid(), ::getpid())) {
        win::Processo p(pid, exe);
        // looked at again once held: the pid may have been another process by now
        if (!p.valido() || !win::seguraArquivo(pid, trava)) continue;
        p.sinal(SIGTERM);
        relogio::espera(1000);
        if (p.vivo()) p.sinal(SIGKILL);
    }
}

void ATIVATRAY() {
    KEL_CHAMADA();
    auto& p = prg();
    auto& g = ganchosApp();
    if (MyWindow* w = oWindow()) {
        p.tray = std::make_unique<gui::TTrayIcon>(*w, *p.iconesTray.at("TudoOff"), "Zurivudovud Edo");
        p.chaveIcone = "TudoOff";
        p.tray->aoClicarDireito = [](int x, int y) { MENUTRAY(y, x); };
        p.tray->aoClicarDuasVezes = [] {
            auto& f = ganchosApp().validaConexaoCliente;
            if (f && prg().tabelasAbertas) f(false);
        };
    }

    Requisicao inicial;
    inicial.set("001-000", "01" + hojeAAAAMMDD());
    GERAARQUIVOTEFATIVO(inicial);
    GERAARQUIVOATIVO001();

    if (g.inicializaDriverQvdbc && !g.inicializaDriverQvdbc()) return;
    // The tables open before the back-end starts and the watcher with it: a sale is never
    // served without its table, and the back-end's report on the session an earlier run left
    // open settles that run's pending rows. A damaged table keeps its box up with the tray
    // red and nothing served, then the program ends.
    if (g.abreTabelas && !g.abreTabelas(true)) return saiImediatamente(1);
    p.tabelasAbertas = true;
    // false from the supervisor means the program was told to end meanwhile (its exit
    // button, the window closed): not a failure
    if (g.validaConexaoCliente && !g.validaConexaoCliente(false)) return saiImediatamente(oWindow() ? 1 : 0);
    if (g.clienteValidado && g.clienteValidado() && g.apagaRegistrosAntigos && !g.apagaRegistrosAntigos())
        return saiImediatamente(1);
    chama(g.atualizaCampoConnectyPay);
}

void MENUTRAY(int nLinha, int nColuna) {
    KEL_CHAMADA();
    auto& g = ganchosApp();
    gui::TMenu menu;
    const bool terminou = g.sistemaConectado && g.sistemaConectado();
    const bool esgotadas = g.tentativasConexaoEsgotadas && g.tentativasConexaoEsgotadas();
    if (!terminou && esgotadas) menu.AddItem("&Reconectar", [] { chama(ganchosApp().reconectarSistema); });
    menu.AddItem("Relatório &WEB", [] { chama(ganchosApp().relatorioWeb); });
    menu.AddItem("Venda &Avulsa", [] { chama(ganchosApp().vendaAvulsa); });
    if (CONNECTYPAYHABILITADO(static_cast<int>(config::numero("CNXSRV", "StatusTef", "0")))) {
        menu.AddSeparator();
        menu.AddItem("Reprocessar &Vendas Pendentes Conect Pay",
                     [] { chama(ganchosApp().reprocessaVendasPendentesConnectyPay); });
    }
    menu.AddSeparator();
    menu.AddItem("&Configurar", [] { chama(ganchosApp().configuraTef); });
    menu.AddSeparator();
    menu.AddItem("&Fechar", [] { ENCERRAAPLICACAO(); });
    menu.Activate(nColuna, nLinha);
}

void SETAICONETRAY(const std::string& cChave) {
    auto& p = prg();
    auto it = p.iconesTray.find(cChave);
    if (it == p.iconesTray.end() || !p.tray) return;
    p.tray->SetIcon(*it->second);
    p.chaveIcone = cChave;
}

std::string ICONETRAYATUAL() { return prg().tray && !prg().tray->Ended() ? prg().chaveIcone : ""; }

void ENCERRAAPLICACAO() {
    auto& p = prg();
    if (p.janela) p.janela->End();
    if (p.tray) p.tray->End();
    for (auto& kv : p.iconesTray) kv.second->End();
    ENCERRATIMERS();
    win::fechaExclusivo(p.travaAberto);
    p.janelaAtiva = false;
}

namespace app {

void ligaProtocolo() {
    auto& g = ganchosPdv();
    g.clienteValidado = [] {
        auto& f = ganchosApp().clienteValidado;
        return oWindow() != nullptr && prg().tabelasAbertas && f && f();
    };
    g.encerraAplicacao = ENCERRAAPLICACAO;
    g.timers = [](bool emRequisicao) {
        if (emRequisicao) {
            DESATIVATIMERENVIOMENSAGEM();
            ATIVATIMERCONTROLETEMPOCANCELARTRANSACAO();
        } else {
            DESATIVATIMERCONTROLETEMPOCANCELARTRANSACAO();
            ATIVATIMERENVIOMENSAGEM();
        }
    };
    g.verificaDeNovo = [](int ms) {
        gui::depois(ms, [] {
            if (MyWindow* w = oWindow()) win::PostMessage(w->hWnd(), WM_MONITORAPASTA, 0, 0);
        });
    };
}

void criaJanela() {
    auto& p = prg();
    p.iconesTray.clear();
    p.iconesTray["PinPad"] = std::make_unique<gui::TIcon>("PINPAD");
    p.iconesTray["TudoOff"] = std::make_unique<gui::TIcon>("PINPAD_VERMELHO");
    p.iconesTray["BancoOk"] = std::make_unique<gui::TIcon>("PINPAD_AMARELO");
    p.iconesTray["ScopeOk"] = std::make_unique<gui::TIcon>("PINPAD_VERDE");
    p.janela = std::make_unique<MyWindow>();
    p.janela->aoFechar = ENCERRAAPLICACAO;
    p.janelaAtiva = true;
}

void libera() {
    auto& p = prg();
    PararMonitorarDiretorio();
    p.tray.reset();
    p.janelaAtiva = false;
    p.tabelasAbertas = false;
    p.janela.reset();
    p.iconesTray.clear();
    ENCERRATIMERS();
    LIBERATIMERS();
    win::fechaExclusivo(p.travaAberto);
}

void setSaidaImediata(std::function<void(int)> f) { prg().saidaImediata = std::move(f); }
Restaura trocaSaidaImediata(std::function<void(int)> f) { return troca(prg().saidaImediata, std::move(f)); }

}  // namespace app

int MAIN(int argc, char** argv) {
    KEL_CHAMADA();
    gui::instalaTerminacao();
    const std::string home = pastaDeHome(argc, argv);
    if (home == "-") {
        std::fprintf(stderr, "uso: %s [--home PASTA]\n", argc > 0 ? argv[0] : "Kelvoran");
        return 2;
    }
    if (!home.empty()) {
        std::error_code ec;
        auto abs = std::filesystem::canonical(home, ec);
        if (ec || !std::filesystem::is_directory(abs)) {
            std::fprintf(stderr, "pasta do programa inexistente: %s\n", home.c_str());
            return 2;
        }
        paths::setPrograma(abs.string());
    }
    if (::chdir(paths::programa().c_str()) != 0) {
        std::perror(paths::programa().c_str());
        return 2;
    }

    chama(ganchosApp().ajustaTabelas);
    gui::Aplicacao aplicacao(argc, argv);
    if (!config::chaveValida()) {
        MSGSTOP("A chave da cifra da configuração (instalacao.ini, ChaveCifra) está vazia.");
        return 1;
    }
    if (SISTEMAJAESTAEMEXECUCAO()) return 0;

    gui::setCorCampoFocado(255, 255, 0);
    gui::setEscFechaDialogos(false);
    app::ligaProtocolo();
    app::criaJanela();
    const int r = prg().janela->Activate([] {
        ATIVATRAY();
        ATIVATIMERS();
    });
    app::libera();
    return r;
}

}  // namespace kel
