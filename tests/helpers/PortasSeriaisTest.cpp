// The serial ports: the reader of the kernel's tty class folder on a tree of the test's
// own, the port list kept for the process, and the PIN pad's port in the device map.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "platform/win/PortasSeriais.h"
#include "src/common/UtilSistema.h"
#include "support/PortasSeriaisGravadas.h"
#include "support/TempDir.h"

namespace kel::teste {
namespace {

namespace fs = std::filesystem;
using win::DispositivoSerial;

// A tty class folder as the kernel lays it out: one entry a tty, a "device" link when
// hardware backs it, "type" for the built-in UART slots.
class ArvoreTty {
public:
    ArvoreTty() { fs::create_directories(raiz()); }
    std::string raiz() const { return dir / "class/tty"; }
    // A tty folder, with its device link (to `alvo`) and its type file when given.
    void tty(const std::string& nome, bool dispositivo, const char* tipo = nullptr) {
        const fs::path p = fs::path(raiz()) / nome;
        fs::create_directories(p);
        if (dispositivo) fs::create_directory_symlink(dir.path(), p / "device");
        if (tipo) escreve((p / "type").string(), tipo);
    }
    // The kernel's own form: the entry is a link to the device's folder elsewhere.
    void ttyPorLink(const std::string& nome, const char* tipo) {
        const fs::path real = fs::path(dir.path()) / "devices" / nome;
        fs::create_directories(real);
        fs::create_directory_symlink(dir.path(), real / "device");
        escreve((real / "type").string(), tipo);
        fs::create_directory_symlink(real, fs::path(raiz()) / nome);
    }
    TempDir dir;
};

TEST(PortasSeriais, ArvoreDoKernelDaPortasENumerosFixos) {
    ArvoreTty a;
    a.tty("ttyS0", true, "4\n");    // COM1
    a.tty("ttyS1", true, "0\n");    // an empty UART slot
    a.tty("ttyS2", true, "4");      // COM3
    a.tty("ttyS3", false, "4");     // no device behind it
    a.ttyPorLink("ttyS8", "16\n");  // COM9
    a.tty("ttyACM1", true);         // COM12
    a.tty("ttyUSB0", true);         // COM21
    for (const char* virtuais : {"tty", "tty0", "tty63", "console", "ptmx", "ttyprintk"}) a.tty(virtuais, false);
    // hostile entries: names that merely look like ports, broken attributes
    a.tty("ttyS10", true, "4");
    a.tty("ttyS01", true, "4");
    a.tty("ttyACMx", true);
    a.tty("ttyS-1", true, "4");
    a.tty("ttyUSB9 ", true);
    a.tty("ttyS4", true, "abc");
    a.tty("ttyS5", true, "99999999999");
    a.tty("ttyS6", true);
    fs::create_directory(fs::path(a.raiz()) / "ttyS6" / "type");  // a folder where the type should be
    escreve(a.raiz() + "/ttyS7", "");                             // a file, not a tty folder
    a.tty("ttyUSB3", false);
    fs::create_symlink("/nao/existe", fs::path(a.raiz()) / "ttyACM2");

    auto fonte = win::fonteSysfs(a.raiz());
    EXPECT_EQ(fonte->portas(), (std::vector<std::string>{"COM1:", "COM3:", "COM9:", "COM12:", "COM21:"}));
    EXPECT_EQ(fonte->mapaDispositivos(), (std::vector<DispositivoSerial>{{"/dev/ttyACM1", "COM12"},
                                                                         {"/dev/ttyUSB0", "COM21"},
                                                                         {"/dev/ttyS0", "COM1"},
                                                                         {"/dev/ttyS2", "COM3"},
                                                                         {"/dev/ttyS8", "COM9"}}));
    // read through the installed source, as the program does
    win::instalaFontePortasSeriais(fonte);
    sistema::reinicia();
    EXPECT_EQ(ARRAYPORTASSERIAISWINDOWS(), (std::vector<std::string>{"COM1", "COM12", "COM3", "COM9"}));
    EXPECT_EQ(PORTASERIALPINPADNOREGISTRO(), "COM12");
    win::instalaFontePortasSeriais(nullptr);
    sistema::reinicia();
}

TEST(PortasSeriais, PastaAusenteOuVaziaNaoDaPortas) {
    TempDir d;
    for (const std::string& raiz : {d / "nao-existe", d.path()}) {
        auto fonte = win::fonteSysfs(raiz);
        EXPECT_TRUE(fonte->portas().empty()) << raiz;
        EXPECT_TRUE(fonte->mapaDispositivos().empty()) << raiz;
    }
}

TEST(PortasSeriais, NomeDePortaDeCadaTty) {
    const std::pair<const char*, const char*> casos[] = {
        {"ttyS0", "COM1"},   {"ttyS9", "COM10"},  {"ttyACM0", "COM11"}, {"ttyACM9", "COM20"}, {"ttyUSB0", "COM21"},
        {"ttyUSB9", "COM30"}, {"ttyS10", ""},      {"ttyAMA0", ""},      {"tty1", ""},         {"", ""},
        {"ttyUSB", ""},       {"TTYS0", ""},
    };
    for (const auto& [tty, porta] : casos) EXPECT_EQ(win::portaDoTty(tty), porta) << tty;
}

class ComPortas : public ::testing::Test {
protected:
    void SetUp() override {
        win::instalaFontePortasSeriais(fonte);
        sistema::reinicia();
    }
    void TearDown() override {
        win::instalaFontePortasSeriais(nullptr);
        sistema::reinicia();
    }
    std::shared_ptr<PortasSeriaisGravadas> fonte = std::make_shared<PortasSeriaisGravadas>();
};

struct CasoLista {
    const char* nome;
    std::vector<std::string> registradas;
    std::vector<DispositivoSerial> mapa;
    std::vector<std::string> lista;
};

TEST_F(ComPortas, ListaDasPortasConfiguradasMaisADoPinPad) {
    const CasoLista casos[] = {
        {"porta do PINPad entra na ordem de texto",
         {"COM1:", "COM3:"},
         {{"\\Device\\USBSER000", "COM12"}, {"\\Device\\Serial0", "COM1"}},
         {"COM1", "COM12", "COM3"}},
        {"porta do PINPad ja listada nao se repete", {"COM3:", "COM1:"}, {{"/dev/ttyS2", "COM3"}}, {"COM1", "COM3"}},
        {"sem PINPad a ordem e a do numero", {"COM9:", "COM2:", "COM4:"}, {}, {"COM2", "COM4", "COM9"}},
        {"so de COM1 a COM9 com dois pontos", {"COM10:", "COM2", "COM0:", "com5:", "COM7:"}, {}, {"COM7"}},
        {"nada", {}, {}, {}},
        {"so o PINPad", {}, {{"/dev/ttyACM0", "COM11"}}, {"COM11"}},
    };
    for (const auto& c : casos) {
        sistema::reinicia();
        fonte->registradas = c.registradas;
        fonte->mapa = c.mapa;
        EXPECT_EQ(ARRAYPORTASSERIAISWINDOWS(), c.lista) << c.nome;
    }
}

TEST_F(ComPortas, ListaMontadaUmaVezEPartilhada) {
    fonte->registradas = {"COM2:"};
    std::vector<std::string>& primeira = ARRAYPORTASSERIAISWINDOWS();
    const int leituras = fonte->leituras;
    primeira.push_back("COM5");  // what the configuration screen adds stays for the PIN-pad search
    fonte->registradas = {"COM1:", "COM2:", "COM3:"};
    std::vector<std::string>& segunda = ARRAYPORTASSERIAISWINDOWS();
    EXPECT_EQ(&primeira, &segunda);
    EXPECT_EQ(segunda, (std::vector<std::string>{"COM2", "COM5"}));
    EXPECT_EQ(fonte->leituras, leituras);
}

TEST_F(ComPortas, PortaDoPinPadNoMapaDeDispositivos) {
    const struct {
        const char* nome;
        std::vector<DispositivoSerial> mapa;
        const char* porta;
    } casos[] = {
        {"mapa vazio", {}, ""},
        {"driver de PINPad com COM7 primeiro", {{"\\Device\\gertec_usbcdc_AcmSerial0", "COM7"}, {"/dev/ttyS0", "COM1"}},
         "COM7"},
        {"a primeira entrada com porta COM vence", {{"/dev/ttyS0", "COM1"}, {"\\Device\\USBSER000", "COM7"}}, "COM1"},
        {"nome com COM vale o nome", {{"COM4", "\\Device\\Serial3"}}, "COM4"},
        {"driver de PINPad sem porta COM da o que nomeia", {{"\\Device\\Serial9", "/dev/x"}, {"\\Device\\VFIV0", "9"}},
         "9"},
        {"driver de PINPad sem dado e pulado", {{"\\Device\\USBSER000", ""}, {"\\Device\\Serial0", "COM2"}}, "COM2"},
        {"nenhum reconhecido", {{"\\Device\\Serial0", "com3"}, {"\\Device\\Outro", "X"}}, ""},
    };
    for (const auto& c : casos) {
        fonte->mapa = c.mapa;
        EXPECT_EQ(PORTASERIALPINPADNOREGISTRO(), c.porta) << c.nome;
    }
}

}  // namespace
}  // namespace kel::teste
