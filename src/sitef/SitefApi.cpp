/*
 * Calls the SiTef library's procedures by name, with one wrapper for each procedure used. A
 * wrapper puts its input texts in Texto objects and its in-out texts in buffers, then CHAMA loads
 * the library, makes the call with the type declared in the C header and releases the load. The
 * path comes from the installation settings, and the last load error is kept for ultimoErroCarga.
 */
#include "src/sitef/SitefApi.h"

#include "platform/sitef/CliSiTefC.h"
#include "platform/win/BibliotecaDinamica.h"
#include "src/common/Alertas.h"
#include "src/common/Instalacao.h"
#include "src/common/Paths.h"
#include "src/common/Util.h"

namespace kel {

namespace {

// Handed to win::abreBiblioteca on each load, so it reflects the latest attempt and not a history.
std::string g_erroCarga;

using win::Texto;

// One load of the library for one call, released at the end of the call.
template <class F, class... A>
RetornoSitef chama(const char* nome, A... args) {
    // The guard must live until the return expression has finished, since the procedure's code
    // belongs to the loaded library.
    const win::Carga c(sitef::carregaBiblioteca(), sitef::liberaBiblioteca);
    // A failed load is announced here, but the function does not stop: the caller gets what
    // win::chama returns for a null handle.
    if (!c.handle()) MSGALERT(std::string("Error code: 0 loading ") + sitef::NOME_BIBLIOTECA);
    return win::chama<F>(c.handle(), nome, args...);
}

// A call of a procedure of CliSiTefC.h, with its own type.
#define CHAMA(proc, ...) chama<decltype(proc)>(#proc __VA_OPT__(, ) __VA_ARGS__)

// A number buffer: the library sees the caller's bytes and a NUL (at least `largura` bytes
// before it); the caller gets back as many bytes as it gave.
class BufferNumero : public win::Buffer {
public:
    BufferNumero(std::string& s, std::size_t largura) : win::Buffer(s, largura) {}
};

// The data buffer: room for the library's longest text whatever the reply's length; the
// caller gets back the library's text up to its NUL.
class Dados : public win::Buffer {
public:
    explicit Dados(std::string& s) : win::Buffer(s, sitef::TAM_DADOS, true) {}
};

}  // namespace

namespace sitef {

// Year first, zero-filled and without separators: 5 March 2024 gives "20240305". Starting and
// finishing a payment need the same form.
std::string dataDaBiblioteca(const Data& d) { return StrZero(d.ano, 4) + StrZero(d.mes, 2) + StrZero(d.dia, 2); }


// Three cases: no setting gives "lib/libclisitef.so" under the program's folder, a relative
// setting such as "x/y.so" is joined to that folder, and one that starts with "/" is used
// unchanged. The empty test comes first because v[0] is read next.
std::string caminhoBiblioteca() {
    const std::string v = Trim(instalacao::valor("BibliotecaSitef", ""));
    if (v.empty()) return paths::junta(paths::junta(paths::programa(), "lib"), "libclisitef.so");
    if (v[0] != '/') return paths::junta(paths::programa(), v);
    return v;
}

void* carregaBiblioteca() { return win::abreBiblioteca(caminhoBiblioteca(), g_erroCarga); }

void liberaBiblioteca(void* handle) { win::fechaBiblioteca(handle); }

std::string ultimoErroCarga() { return g_erroCarga; }

std::string identificacaoSimulador() {
    using Identifica = const char*();
    // This looks in the handle already held in HTEFHANDLEDLL and loads nothing itself. A library
    // without the symbol yields an empty text.
    Identifica* f = win::resolve<Identifica>(HTEFHANDLEDLL, "SitefSimIdentifica");
    const char* id = f ? f() : nullptr;
    // A null pointer must not reach std::string, so it becomes an empty text.
    return id ? id : "";
}

}  // namespace sitef

RetornoSitef SITEF_CONFIGURAINTSITEFINTERATIVOEX(const std::string& endereco, const std::string& loja,
                                                 const std::string& terminal, const std::string& reservado,
                                                 const std::string& parametros) {
    // The named objects own the characters that p() points to, so they have to outlive the call
    // below; the other wrappers follow the same pattern.
    Texto e(endereco), l(loja), t(terminal), r(reservado), p(parametros);
    return CHAMA(ConfiguraIntSiTefInterativoEx, e.p(), l.p(), t.p(), r.p(), p.p());
}

RetornoSitef SITEF_INICIAFUNCAOSITEFINTERATIVO(int32_t funcao, const std::string& valor, const std::string& cupom,
                                               const std::string& data, const std::string& hora,
                                               const std::string& operador, const std::string& parametros) {
    Texto v(valor), c(cupom), d(data), h(hora), o(operador), p(parametros);
    return CHAMA(IniciaFuncaoSiTefInterativo, funcao, v.p(), c.p(), d.p(), h.p(), o.p(), p.p());
}

// This start takes neither a function number nor an amount, unlike
// SITEF_INICIAFUNCAOSITEFINTERATIVO.
RetornoSitef SITEF_CORRESPONDENTEBANCARIOSITEFINTERATIVO(const std::string& cupom, const std::string& data,
                                                         const std::string& hora, const std::string& operador,
                                                         const std::string& parametros) {
    Texto c(cupom), d(data), h(hora), o(operador), p(parametros);
    return CHAMA(CorrespondenteBancarioSiTefInterativo, c.p(), d.p(), h.p(), o.p(), p.p());
}

RetornoSitef SITEF_CONTINUAFUNCAOSITEFINTERATIVO(std::string& resultado, std::string& comando, std::string& tipoCampo,
                                                 std::string& minimo, std::string& maximo, std::string& dados,
                                                 const std::string& tamanho, const std::string& continua) {
    // The widths are minimums for what the library may write: 12 for the command and field type, 6
    // for the result and both lengths. A smaller width would let it write past the buffer.
    BufferNumero r(resultado, 6), c(comando, 12), t(tipoCampo, 12), mi(minimo, 6), ma(maximo, 6);
    Dados d(dados);
    // The size goes to the library as text only; it does not set the room of the data buffer,
    // which is fixed by TAM_DADOS. A caller must not announce more than that.
    Texto tam(tamanho), cont(continua);
    return CHAMA(ContinuaFuncaoSiTefInterativoA, r.p(), c.p(), t.p(), mi.p(), ma.p(), d.p(), tam.p(), cont.p());
}

RetornoSitef SITEF_FINALIZATRANSACAOSITEFINTERATIVO(int32_t confirma, const std::string& cupom, const std::string& data,
                                                    const std::string& hora) {
    Texto c(cupom), d(data), h(hora);
    // The procedure takes a 16-bit flag, hence the cast; finaliza passes 1 to confirm and 0 to
    // undo.
    return CHAMA(FinalizaTransacaoSiTefInterativo, static_cast<int16_t>(confirma), c.p(), d.p(), h.p());
}

RetornoSitef SITEF_OBTEMDADOPINPADEX(const std::string& chave, const std::string& identificador,
                                     const std::string& entrada) {
    Texto c(chave), i(identificador), e(entrada);
    return CHAMA(ObtemDadoPinPadEx, c.p(), i.p(), e.p());
}

RetornoSitef SITEF_ESCREVEMENSAGEMPERMANENTEPINPAD(std::string& resultado, const std::string& mensagem) {
    // ESCREVEMENSAGEMPINPAD passes six blanks here, which match this width.
    BufferNumero r(resultado, 6);
    Texto m(mensagem);
    return CHAMA(EscreveMensagemPermanentePinPadA, r.p(), m.p());
}

// With no arguments, the macro's __VA_OPT__ drops the comma after the name.
RetornoSitef SITEF_VERIFICAPRESENCAPINPAD() { return CHAMA(VerificaPresencaPinPad); }

}  // namespace kel
