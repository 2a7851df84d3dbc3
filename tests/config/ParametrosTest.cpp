#include <gtest/gtest.h>

#include "src/common/Configuracao.h"
#include "src/common/Instalacao.h"
#include "src/common/Parametros.h"
#include "src/common/Paths.h"
#include "support/PastaPrograma.h"

using namespace kel;

namespace {
class Parametros : public teste::PastaPrograma {};
}  // namespace

TEST_F(Parametros, FoldersDefaultTrimAndStayCachedUntilReset) {
    EXPECT_EQ(PEGACAMINHOPASTAREQUISICAO(), "C:\\Kelvoran\\REQ");
    EXPECT_EQ(PEGACAMINHOPASTARESPOSTA(), "C:\\Kelvoran\\RESP");
    EXPECT_EQ(pastaRequisicao(), dir / "REQ");
    EXPECT_EQ(pastaResposta(), dir / "RESP");

    config::grava("PRN", "PathREQ", config::formaTexto("/srv/pdv/req", 100));
    EXPECT_EQ(PEGACAMINHOPASTAREQUISICAO(), "C:\\Kelvoran\\REQ");  // still the kept value
    RESETCAMINHOSDASPASTAS();
    EXPECT_EQ(PEGACAMINHOPASTAREQUISICAO(), "/srv/pdv/req");
    EXPECT_EQ(pastaRequisicao(), "/srv/pdv/req");

    config::grava("PRN", "PathRESP", config::formaTexto("D:\\Pdv\\Resp"));
    instalacao::define("RaizDriveD", "/mnt/d");
    RESETCAMINHOSDASPASTAS();
    EXPECT_EQ(pastaResposta(), "/mnt/d/Pdv/Resp");
    instalacao::limpa();
}

TEST_F(Parametros, SwitchesReloadOnlyOnRequest) {
    EXPECT_FALSE(GERARLOG());
    EXPECT_FALSE(CONECTARACADATRANSACAO());
    config::grava("PRN", "GerarLog", "S");
    config::grava("PRN", "ConectarCadaTransacao", "S");
    EXPECT_FALSE(GERARLOG());
    RECARREGARPARAMETROS();
    EXPECT_TRUE(GERARLOG());
    EXPECT_TRUE(CONECTARACADATRANSACAO());
}

TEST_F(Parametros, BackEndCodes) {
    EXPECT_FALSE(ISPARAMETRIZADOTEF_SITEF());
    config::grava("CNXSRV", "StatusTef", "1");
    EXPECT_TRUE(ISPARAMETRIZADOTEF_SITEF());  // not cached
    for (int c = 0; c <= 4; ++c) EXPECT_EQ(CONNECTYPAYHABILITADO(c), c == 3 || c == 4) << c;
    EXPECT_FALSE(GETUTILIZAPINPAD());
    SETUTILIZAPINPAD(true);
    EXPECT_TRUE(GETUTILIZAPINPAD());
}
