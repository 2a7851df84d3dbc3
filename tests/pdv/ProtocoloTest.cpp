// The request file's reading rules and the bytes of the small status files.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "PdvFixture.h"
#include "src/common/Log.h"
#include "src/pdv/ComunicacaoPdv.h"

using namespace kel;
using kel::teste::PastaPdv;

namespace {

struct CasoLeitura {
    const char* nome;
    std::string texto;
    std::vector<std::pair<std::string, std::string>> campos;  // in file order
};
void PrintTo(const CasoLeitura& c, std::ostream* os) { *os << c.nome; }


std::vector<std::pair<std::string, std::string>> pares(const Requisicao& r) {
    std::vector<std::pair<std::string, std::string>> v;
    for (const auto& kv : r) v.push_back(kv);
    return v;
}

const CasoLeitura kCasos[] = {
    {"CrLf", "000-000 = ATV\r\n001-000 = 12\r\n999-999 = 0\r\n",
     {{"000-000", "ATV"}, {"001-000", "12"}, {"999-999", "0"}}},
    {"UltimaLinhaSemFim", "000-000 = ATV\r\n999-999 = 0", {{"000-000", "ATV"}, {"999-999", "0"}}},
    {"FimDeArquivo1A", "000-000 = CRT\r\n999-999 = 0\r\n\x1A", {{"000-000", "CRT"}, {"999-999", "0"}}},
    {"Apenas um 1A", std::string("000-000 = CRT\x1A\x1A"), {{"000-000", "CRT\x1A"}}},
    {"LfSozinhoNaoSeparaLinhas", "000-000 = ATV\n001-000 = 1\n",
     {{"000-000", "ATV\n001-000"}}},  // the rest of the file after the second '=' is lost
    {"ChaveRepetidaPrimeiraPosicaoUltimoValor", "001-000 = a\r\n000-000 = ATV\r\n001-000 = b\r\n",
     {{"001-000", "b"}, {"000-000", "ATV"}}},
    {"SegundoIgualCortaOValor", "003-000 = 1=2\r\n", {{"003-000", "1"}}},
    {"SemBrancos", "000-000=ATV\r\n", {{"000-000", "ATV"}}},
    {"BrancosETabulacoes", "  000-000 \t=\t ATV  \r\n", {{"000-000", "ATV"}}},
    {"ValorVazio", "000-000 = ATV\r\n001-000 =\r\n", {{"000-000", "ATV"}, {"001-000", ""}}},
    {"LinhasSemIgualEVaziasPuladas", "\r\nlixo\r\n000-000 = ATV\r\n\r\n", {{"000-000", "ATV"}}},
    {"CaixaDaChaveConta", "000-000 = crt\r\nABC = 1\r\nabc = 2\r\n",
     {{"000-000", "crt"}, {"ABC", "1"}, {"abc", "2"}}},
    {"BomUtf8FicaNaChave", "\xEF\xBB\xBF" "000-000 = ATV\r\n", {{"\xEF\xBB\xBF" "000-000", "ATV"}}},
    {"ArquivoVazio", "", {}},
    {"CrSozinhoFicaNoValor", "000-000 = ATV\r\r\n", {{"000-000", "ATV\r"}}},
};

class Leitura : public ::testing::TestWithParam<CasoLeitura> {};

TEST_P(Leitura, SegueAsRegrasDoArquivo) {
    EXPECT_EQ(pares(pdv::interpreta(GetParam().texto)), GetParam().campos);
}

INSTANTIATE_TEST_SUITE_P(Casos, Leitura, ::testing::ValuesIn(kCasos), [](const auto& i) {
    std::string n;
    for (char c : std::string(i.param.nome))
        if (std::isalnum(static_cast<unsigned char>(c))) n += c;
    return n;
});

TEST(Leitura, LixoBinarioEArquivoGrandeNaoQuebram) {
    std::string lixo;
    for (int i = 0; i < 3 * 1024 * 1024; ++i) lixo += static_cast<char>((i * 7919) & 0xFF);
    Requisicao r = pdv::interpreta(lixo);
    EXPECT_FALSE(r.contains("000-000"));
    std::string grande = "000-000 = ATV\r\n" + std::string(4 * 1024 * 1024, 'x') + "\r\n001-000 = 9\r\n";
    Requisicao g = pdv::interpreta(grande);
    EXPECT_EQ(g.get("000-000"), "ATV");
    EXPECT_EQ(g.get("001-000"), "9");
}

// A file of many fields, each key written four times: every key keeps the place of its
// first line and the value of its last.
TEST(Leitura, MuitosCamposRepetidosGuardamPrimeiraPosicaoEUltimoValor) {
    constexpr int kChaves = 50000;
    std::string texto = "000-000 = ATV\r\n";
    char chave[16];
    for (int volta = 0; volta < 4; ++volta)
        for (int i = 0; i < kChaves; ++i) {
            std::snprintf(chave, sizeof chave, "%03d-%03d", 100 + i / 1000, i % 1000);
            texto += std::string(chave) + " = v" + std::to_string(volta) + "\r\n";
        }
    const Requisicao r = pdv::interpreta(texto);
    ASSERT_EQ(r.size(), static_cast<std::size_t>(kChaves) + 1);
    EXPECT_EQ(r.at(0), (std::pair<std::string, std::string>{"000-000", "ATV"}));
    for (int i = 0; i < kChaves; ++i) {
        std::snprintf(chave, sizeof chave, "%03d-%03d", 100 + i / 1000, i % 1000);
        ASSERT_EQ(r.at(static_cast<std::size_t>(i) + 1).first, chave);
        ASSERT_EQ(r.at(static_cast<std::size_t>(i) + 1).second, "v3");
        ASSERT_EQ(r.get(chave), "v3");
    }
}

TEST(Campos, FormatosDeDataHoraEValor) {
    EXPECT_EQ(FORMATADATA("07032024"), "07/03/2024");
    EXPECT_EQ(FORMATAHORA("090504"), "09:05:04");
    EXPECT_DOUBLE_EQ(FORMATAVALOR("1234"), 12.34);
    EXPECT_DOUBLE_EQ(FORMATAVALOR("1.234,56"), 1234.56);
    EXPECT_DOUBLE_EQ(FORMATAVALOR(""), 0.0);
    EXPECT_DOUBLE_EQ(FORMATAVALOR("12a3"), 0.12);

    Requisicao semMoeda, real, dolar, vazia;
    real.set("004-000", "0");
    dolar.set("004-000", "1");
    vazia.set("004-000", "");
    EXPECT_EQ(FORMATAVALORTELA("123456", real), "R$ 1.234,56");
    EXPECT_EQ(FORMATAVALORTELA("123456", dolar), "US$ 1,234.56");
    EXPECT_EQ(FORMATAVALORTELA("1250", semMoeda), "Valor: 12,50");
    EXPECT_EQ(FORMATAVALORTELA("1250", vazia), "Valor: 12,50");
    EXPECT_EQ(PEGAVALORDOREGISTRO("010-000", real), "");
}

class ArquivosDeStatus : public PastaPdv {};

TEST_F(ArquivosDeStatus, StatusComESemCrLfFinal) {
    Requisicao r;
    r.set("000-000", "ATV");
    r.set("001-000", "77");
    RESPONDERECEBEUSOLICITACAO(r);
    EXPECT_EQ(teste::le(emResp("intpos.sts")), "000-000 = ATV\r\n001-000 = 77\r\n999-999 = 0");

    configura("PRN", "EnviarCRLFNoSts", "S");
    Requisicao semId;
    semId.set("000-000", "CNF");
    RESPONDERECEBEUSOLICITACAO(semId);
    EXPECT_EQ(teste::le(emResp("intpos.sts")), "000-000 = CNF\r\n001-000 = \r\n999-999 = 0\r\n");
    EXPECT_FALSE(teste::existe(emResp("intpos.tmp")));
}

TEST_F(ArquivosDeStatus, Ativo001ComTefOuAtv) {
    GERAARQUIVOATIVO001();
    EXPECT_EQ(teste::le(emResp("Ativo.001")), "000-000 = TEF\r\n016-000 = 0703090504\r\n999-999 = 0\r\n");
    configura("PRN", "GerarAtivo001ComATV", "S");
    GERAARQUIVOATIVO001();
    EXPECT_EQ(teste::le(emResp("Ativo.001")), "000-000 = ATV\r\n016-000 = 0703090504\r\n999-999 = 0\r\n");
    EXPECT_FALSE(teste::existe(emResp("Ativo.tmp")));
}

TEST_F(ArquivosDeStatus, GeraArquivoTefAtivoForcaAtv) {
    Requisicao r;
    r.set("001-000", "0120240307");
    r.set("000-000", "CRT");
    GERAARQUIVOTEFATIVO(r);
    EXPECT_EQ(r.get("000-000"), "ATV");
    EXPECT_EQ(teste::le(emResp("intpos.sts")), "000-000 = ATV\r\n001-000 = 0120240307\r\n999-999 = 0");
}

TEST_F(ArquivosDeStatus, PastaDeRespostaComTmpNoNome) {
    const std::string pasta = dir / "tmp.resp.tmp";
    std::filesystem::create_directories(pasta);
    configura("PRN", "PathRESP", config::formaTexto(pasta));
    RESETCAMINHOSDASPASTAS();
    Requisicao r;
    r.set("000-000", "ATV");
    RESPONDERECEBEUSOLICITACAO(r);
    GERAARQUIVOATIVO001();
    EXPECT_TRUE(teste::existe(pasta + "/intpos.sts"));
    EXPECT_TRUE(teste::existe(pasta + "/Ativo.001"));
}

// Something planted at the temporary name is replaced, never written through; the log
// still copies the text that reached the disk.
TEST_F(ArquivosDeStatus, TemporarioPlantadoNaPastaDeRespostaNaoESeguido) {
    configura("PRN", "GerarLog", "S");
    const std::string fora = dir / "fora.txt";
    teste::escreve(fora, "intocado");
    std::filesystem::create_symlink(fora, emResp("intpos.tmp"));
    Requisicao r;
    r.set("000-000", "ATV");
    r.set("001-000", "9");
    RESPONDERECEBEUSOLICITACAO(r);
    EXPECT_EQ(teste::le(fora), "intocado");
    EXPECT_EQ(teste::le(emResp("intpos.sts")), "000-000 = ATV\r\n001-000 = 9\r\n999-999 = 0");
    EXPECT_FALSE(std::filesystem::is_symlink(emResp("intpos.sts")));
    EXPECT_FALSE(teste::existe(emResp("intpos.tmp")));
    const std::string log = teste::le(NOMEARQUIVOLOG("Kelvoran"));
    EXPECT_NE(log.find(emResp("intpos.sts") + "\r\n000-000 = ATV\r\n001-000 = 9\r\n999-999 = 0\r\n"),
              std::string::npos);
}

TEST_F(ArquivosDeStatus, CnfENcnFechamASessaoMultiPagamentoAberta) {
    std::vector<bool> fechadas;
    bool aberta = false;
    ganchosPdv().sessaoMultiTefEmAndamento = [&] { return aberta; };
    ganchosPdv().encerraSessaoMultiTef = [&](bool confirma) { fechadas.push_back(confirma); };
    for (const char* cmd : {"CNF", "ATV"}) {
        Requisicao r;
        r.set("000-000", cmd);
        RESPONDERECEBEUSOLICITACAO(r);
    }
    EXPECT_TRUE(fechadas.empty());  // no session open
    aberta = true;
    for (const char* cmd : {"CNF", "NCN", "ATV", "CRT"}) {
        Requisicao r;
        r.set("000-000", cmd);
        RESPONDERECEBEUSOLICITACAO(r);
    }
    EXPECT_EQ(fechadas, (std::vector<bool>{true, false}));
}

}  // namespace
