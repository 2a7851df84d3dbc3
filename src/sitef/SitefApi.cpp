#include "src/sitef/SitefApi.h"

#include <dlfcn.h>

#include <algorithm>
#include <type_traits>
#include <cstring>
#include <vector>

#include "platform/sitef/CliSiTefC.h"
#include "src/common/Alertas.h"
#include "src/common/Instalacao.h"
#include "src/common/Paths.h"
#include "src/common/Util.h"

namespace kel {

namespace {

std::string g_erroCarga;

// One load of the library for one call, released at the end of the call.
class Carga {
public:
    Carga() : h_(sitef::carregaBiblioteca()) {
        if (!h_) MSGALERT(std::string("Error code: 0 loading ") + sitef::NOME_BIBLIOTECA);
    }
    ~Carga() { sitef::liberaBiblioteca(h_); }
    Carga(const Carga&) = delete;
    Carga& operator=(const Carga&) = delete;
    void* handle() const { return h_; }

private:
    void* h_;
};

template <class F>
F* resolve(void* handle, const char* nome) {
    if (!handle) return nullptr;
    return reinterpret_cast<F*>(dlsym(handle, nome));
}

template <class F, class... A>
RetornoSitef chama(const char* nome, A... args) {
    Carga c;
    F* f = resolve<F>(c.handle(), nome);
    if (!f) return std::nullopt;
    if constexpr (std::is_void_v<decltype(f(args...))>) {
        f(args...);
        return 0;
    } else {
        return f(args...);
    }
}

// A call of a procedure of CliSiTefC.h, with its own type.
#define CHAMA(proc, ...) chama<decltype(proc)>(#proc __VA_OPT__(, ) __VA_ARGS__)

// An input text: the library's type is char*, so it gets a copy it may write into.
class Texto {
public:
    explicit Texto(const std::string& s) : v_(s.begin(), s.end()) { v_.push_back(0); }
    char* p() { return v_.data(); }

private:
    std::vector<char> v_;
};

// A number buffer: the library sees the caller's bytes and a NUL (at least `largura` bytes
// before it); the caller gets back as many bytes as it gave.
class BufferNumero {
public:
    BufferNumero(std::string& s, std::size_t largura) : s_(s), v_(std::max(s.size(), largura) + 1, 0) {
        std::copy(s.begin(), s.end(), v_.begin());
    }
    ~BufferNumero() { s_.assign(v_.data(), s_.size()); }
    BufferNumero(const BufferNumero&) = delete;
    BufferNumero& operator=(const BufferNumero&) = delete;
    char* p() { return v_.data(); }

private:
    std::string& s_;
    std::vector<char> v_;
};

// The data buffer: room for the library's longest text whatever the reply's length; the
// caller gets back the library's text up to its NUL.
class Dados {
public:
    explicit Dados(std::string& s) : s_(s), v_(std::max(s.size(), sitef::TAM_DADOS) + 1, 0) {
        std::copy(s.begin(), s.end(), v_.begin());
    }
    ~Dados() { s_.assign(v_.data(), ::strnlen(v_.data(), v_.size())); }
    Dados(const Dados&) = delete;
    Dados& operator=(const Dados&) = delete;
    char* p() { return v_.data(); }

private:
    std::string& s_;
    std::vector<char> v_;
};

}  // namespace

namespace sitef {

std::string dataDaBiblioteca(const Data& d) { return StrZero(d.ano, 4) + StrZero(d.mes, 2) + StrZero(d.dia, 2); }


std::string caminhoBiblioteca() {
    const std::string v = Trim(instalacao::valor("BibliotecaSitef", ""));
    if (v.empty()) return paths::junta(paths::junta(paths::programa(), "lib"), "libclisitef.so");
    if (v[0] != '/') return paths::junta(paths::programa(), v);
    return v;
}

void* carregaBiblioteca() {
    const std::string arquivo = caminhoBiblioteca();
    dlerror();
    void* h = dlopen(arquivo.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!h) {
        const char* e = dlerror();
        g_erroCarga = arquivo + ": " + (e ? e : "erro desconhecido");
    }
    return h;
}

void liberaBiblioteca(void* handle) {
    if (handle) dlclose(handle);
}

std::string ultimoErroCarga() { return g_erroCarga; }

std::string identificacaoSimulador() {
    using Identifica = const char*();
    Identifica* f = resolve<Identifica>(HTEFHANDLEDLL, "SitefSimIdentifica");
    const char* id = f ? f() : nullptr;
    return id ? id : "";
}

}  // namespace sitef

RetornoSitef SITEF_CONFIGURAINTSITEFINTERATIVOEX(const std::string& endereco, const std::string& loja,
                                                 const std::string& terminal, const std::string& reservado,
                                                 const std::string& parametros) {
    Texto e(endereco), l(loja), t(terminal), r(reservado), p(parametros);
    return CHAMA(ConfiguraIntSiTefInterativoEx, e.p(), l.p(), t.p(), r.p(), p.p());
}

RetornoSitef SITEF_INICIAFUNCAOSITEFINTERATIVO(int32_t funcao, const std::string& valor, const std::string& cupom,
                                               const std::string& data, const std::string& hora,
                                               const std::string& operador, const std::string& parametros) {
    Texto v(valor), c(cupom), d(data), h(hora), o(operador), p(parametros);
    return CHAMA(IniciaFuncaoSiTefInterativo, funcao, v.p(), c.p(), d.p(), h.p(), o.p(), p.p());
}

RetornoSitef SITEF_CORRESPONDENTEBANCARIOSITEFINTERATIVO(const std::string& cupom, const std::string& data,
                                                         const std::string& hora, const std::string& operador,
                                                         const std::string& parametros) {
    Texto c(cupom), d(data), h(hora), o(operador), p(parametros);
    return CHAMA(CorrespondenteBancarioSiTefInterativo, c.p(), d.p(), h.p(), o.p(), p.p());
}

RetornoSitef SITEF_CONTINUAFUNCAOSITEFINTERATIVO(std::string& resultado, std::string& comando, std::string& tipoCampo,
                                                 std::string& minimo, std::string& maximo, std::string& dados,
                                                 const std::string& tamanho, const std::string& continua) {
    BufferNumero r(resultado, 6), c(comando, 12), t(tipoCampo, 12), mi(minimo, 6), ma(maximo, 6);
    Dados d(dados);
    Texto tam(tamanho), cont(continua);
    return CHAMA(ContinuaFuncaoSiTefInterativoA, r.p(), c.p(), t.p(), mi.p(), ma.p(), d.p(), tam.p(), cont.p());
}

RetornoSitef SITEF_FINALIZATRANSACAOSITEFINTERATIVO(int32_t confirma, const std::string& cupom, const std::string& data,
                                                    const std::string& hora) {
    Texto c(cupom), d(data), h(hora);
    return CHAMA(FinalizaTransacaoSiTefInterativo, static_cast<int16_t>(confirma), c.p(), d.p(), h.p());
}

RetornoSitef SITEF_OBTEMDADOPINPADEX(const std::string& chave, const std::string& identificador,
                                     const std::string& entrada) {
    Texto c(chave), i(identificador), e(entrada);
    return CHAMA(ObtemDadoPinPadEx, c.p(), i.p(), e.p());
}

RetornoSitef SITEF_ESCREVEMENSAGEMPERMANENTEPINPAD(std::string& resultado, const std::string& mensagem) {
    BufferNumero r(resultado, 6);
    Texto m(mensagem);
    return CHAMA(EscreveMensagemPermanentePinPadA, r.p(), m.p());
}

RetornoSitef SITEF_VERIFICAPRESENCAPINPAD() { return CHAMA(VerificaPresencaPinPad); }

}  // namespace kel
