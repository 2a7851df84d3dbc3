// The request-folder watcher on a real folder: which changes give a message, one message
// per pause for a burst, the lost folder, and a clean stop.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

#include "PdvFixture.h"
#include "src/common/Log.h"
#include "src/pdv/MonitoraDiretorio.h"
#include "support/AlertasGravados.h"

using namespace kel;
using namespace std::chrono_literals;
using kel::teste::PastaPdv;

namespace {

// Stands in for the window that receives the watcher's messages. PostMessage records each folder
// message's w value under the mutex and wakes any waiter, so a test can block in ate until enough
// have come and then compare the whole list, in order of arrival.
class Caixa : public win::JanelaMensagens {
public:
    bool PostMessage(unsigned m, std::intptr_t w, std::intptr_t) override {
        std::lock_guard<std::mutex> g(mutex);
        // Other message numbers are dropped but still reported as posted. The kept w tells the
        // cases apart: 0 for a change, MONITORAPASTA_FALHOU for a lost folder.
        if (m == WM_MONITORAPASTA) recebidas.push_back(w);
        cv.notify_all();
        return true;
    }
    std::vector<std::intptr_t> lista() {
        // The copy is made under the lock, so a test can compare it while more messages arrive.
        std::lock_guard<std::mutex> g(mutex);
        return recebidas;
    }
    // Waits (bounded) until at least n messages arrived.
    bool ate(std::size_t n, std::chrono::milliseconds limite = 5s) {
        std::unique_lock<std::mutex> l(mutex);
        // n is a total since the box was made, not a number of new messages: after ate(1) the next
        // one is awaited with ate(2). Messages already there count at once; a time-out gives
        // false.
        return cv.wait_for(l, limite, [&] { return recebidas.size() >= n; });
    }
    std::mutex mutex;
    std::condition_variable cv;
    std::vector<std::intptr_t> recebidas;
};

class Monitor : public PastaPdv {
protected:
    void SetUp() override {
        PastaPdv::SetUp();
        // A pause of 100 ms keeps the tests short and fits four times into the 400 ms of
        // aposSilencio.
        voltas += monitor::trocaPausa(100);
        caixa = std::make_shared<Caixa>();
    }
    void TearDown() override {
        // Stops the watcher before the base class tears down its part. In a test that already
        // stopped it, this call merely returns false.
        PararMonitorarDiretorio();
        PastaPdv::TearDown();
    }
    void inicia() { ASSERT_TRUE(MONITORARDIRETORIO(caixa, req())); }
    // Messages after a quiet time long enough for any pending one to arrive.
    std::vector<std::intptr_t> aposSilencio() {
        std::this_thread::sleep_for(400ms);
        return caixa->lista();
    }
    std::shared_ptr<Caixa> caixa;
};

using V = std::vector<std::intptr_t>;

TEST_F(Monitor, CriacaoRenomeacaoEApagamentoDaoUmaMensagemCada) {
    inicia();
    teste::escreve(emReq("intpos.001"), "x");
    ASSERT_TRUE(caixa->ate(1));
    EXPECT_EQ(aposSilencio(), V{0});
    std::filesystem::rename(emReq("intpos.001"), emReq("outro"));  // out and in: one step
    ASSERT_TRUE(caixa->ate(2));
    // The rename changes two names in the folder but adds one message: 2 in total, not 3.
    EXPECT_EQ(aposSilencio().size(), 2u);
    std::filesystem::remove(emReq("outro"));
    ASSERT_TRUE(caixa->ate(3));
    EXPECT_EQ(aposSilencio(), (V{0, 0, 0}));
}

TEST_F(Monitor, ConteudoSubpastaEPastaNovaNaoDaoMensagem) {
    // The file and the subfolder exist before the watch starts, so their creation cannot be
    // counted.
    teste::escreve(emReq("intpos.001"), "antes");
    std::filesystem::create_directories(emReq("sub"));
    inicia();
    teste::escreve(emReq("intpos.001"), "reescrito no lugar");
    teste::escreve(emReq("sub/intpos.001"), "na subpasta");
    std::filesystem::create_directories(emReq("outra"));
    std::filesystem::remove(emReq("outra"));
    EXPECT_EQ(aposSilencio(), V{});
    teste::escreve(emResp("intpos.sts"), "a pasta de resposta nao e vigiada");
    EXPECT_EQ(aposSilencio(), V{});
}

TEST_F(Monitor, RajadaDaUmaMensagemPorPausa) {
    monitor::setPausa(500);
    inicia();
    for (int i = 0; i < 20; ++i) teste::escreve(emReq(std::to_string(i) + ".f"), "");
    ASSERT_TRUE(caixa->ate(1));
    std::this_thread::sleep_for(1200ms);
    auto r = caixa->lista();
    EXPECT_GE(r.size(), 1u);
    // Two are allowed because the 20 files may straddle the end of a pause: one message for the
    // first part, one for the rest.
    EXPECT_LE(r.size(), 2u);
}

TEST_F(Monitor, PastaQueSomeEVolta) {
    inicia();
    std::filesystem::remove_all(req());
    ASSERT_TRUE(caixa->ate(2));
    // Losing the folder gives an ordinary change message first, then the failure.
    EXPECT_EQ(caixa->lista(), (V{0, MONITORAPASTA_FALHOU}));
    std::filesystem::create_directories(req());
    ASSERT_TRUE(caixa->ate(3));
    EXPECT_EQ(caixa->lista().back(), 0);
    teste::escreve(emReq("intpos.001"), "x");  // watched again
    ASSERT_TRUE(caixa->ate(4));
}

// A folder missing at the start is logged once and looked for; once it is there, one
// message (a request may be waiting) and then it is watched like any other.
TEST_F(Monitor, PastaInexistenteNoInicioEEsperadaEVigiadaQuandoAparece) {
    configura("PRN", "GerarLog", "S");
    const std::string pasta = dir / "REQ2";
    // False here means only that the folder is not there yet; the watcher runs all the same.
    EXPECT_FALSE(MONITORARDIRETORIO(caixa, pasta));
    EXPECT_TRUE(monitor::ativo());
    EXPECT_EQ(aposSilencio(), V{});
    const std::string log = teste::le(NOMEARQUIVOLOG("Kelvoran"));
    const std::string aviso = "PASTA DE REQUISICAO INEXISTENTE OU SEM ACESSO - AGUARDANDO A PASTA PARA ATENDER O PDV";
    EXPECT_NE(log.find(pasta + "\r\n" + aviso), std::string::npos) << log;
    EXPECT_EQ(log.find(aviso), log.rfind(aviso)) << "logged once";

    std::filesystem::create_directories(pasta);
    ASSERT_TRUE(caixa->ate(1));
    EXPECT_EQ(aposSilencio(), V{0});
    teste::escreve(pasta + "/intpos.001", "x");  // watched now
    ASSERT_TRUE(caixa->ate(2));
    EXPECT_EQ(aposSilencio(), (V{0, 0}));
    EXPECT_EQ(teste::le(NOMEARQUIVOLOG("Kelvoran")).find(aviso), log.find(aviso)) << "logged once";
}

TEST_F(Monitor, PararEnquantoEsperaAPasta) {
    monitor::setPausa(60000);
    MONITORARDIRETORIO(caixa, dir / "nao-existe");
    EXPECT_TRUE(PararMonitorarDiretorio());  // returns without waiting out the pause
    EXPECT_FALSE(monitor::ativo());
    // A watcher still looking for the folder would now find it and post a message.
    std::filesystem::create_directories(dir / "nao-existe");
    EXPECT_EQ(aposSilencio(), V{});
}

TEST_F(Monitor, PastaIgualARespostaNaoInicia) {
    teste::ComAlertas alertas;
    // The added "/." makes the text differ while the folder stays the same, so comparing the
    // strings alone would not catch it.
    EXPECT_FALSE(MONITORARDIRETORIO(caixa, resp() + "/."));
    ASSERT_EQ(alertas->caixas.size(), 1u);
    EXPECT_EQ(alertas->caixas[0].titulo, "Atenção");
    EXPECT_FALSE(monitor::ativo());
}

TEST_F(Monitor, NovoInicioSubstituiEPararEsperaAThread) {
    inicia();
    auto outra = std::make_shared<Caixa>();
    // Started without a stop in between: the new watch takes over, and the first box stays empty.
    ASSERT_TRUE(MONITORARDIRETORIO(outra, req()));
    teste::escreve(emReq("a"), "");
    ASSERT_TRUE(outra->ate(1));
    EXPECT_TRUE(caixa->lista().empty());
    EXPECT_TRUE(PararMonitorarDiretorio());
    // Nothing is running any more, so the second stop returns false.
    EXPECT_FALSE(PararMonitorarDiretorio());
    teste::escreve(emReq("b"), "");
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(outra->lista().size(), 1u);
}

TEST_F(Monitor, PararDuranteAPausa) {
    monitor::setPausa(60000);
    inicia();
    teste::escreve(emReq("a"), "");
    // Gives the watcher time to notice the file and enter its pause. The message is due only after
    // the pause, so stopping now discards it.
    std::this_thread::sleep_for(50ms);
    EXPECT_TRUE(PararMonitorarDiretorio());  // returns without waiting out the pause
    EXPECT_TRUE(caixa->lista().empty());
}

}  // namespace
