// Decodes any input; whatever decodes must come out of both writers as text cJSON accepts.
#include <cJSON.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "jsonparser/JsonParser.h"
#include "util/Json.h"

namespace {

bool ehJson(const std::string& s) {
    cJSON* j = cJSON_Parse(s.c_str());
    const bool ok = j != nullptr;
    cJSON_Delete(j);
    return ok;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string entrada(reinterpret_cast<const char*>(data), size);
    const kel::Valor v = kel::QV_JSON_DECODE(entrada);
    if (v.isTexto() && v.texto() == kel::QV_JSON_ERRO_DECODE) return 0;

    const std::string compacto = kel::QV_JSON_ENCODE(v);
    if (!ehJson(compacto)) std::abort();
    const kel::Valor de_novo = kel::QV_JSON_DECODE(compacto);
    if (de_novo.isTexto() && de_novo.texto() == kel::QV_JSON_ERRO_DECODE) std::abort();

    if (v.isMapa()) {
        kel::Json j;
        j.setHJson(v.mapa());
        if (!ehJson(j.toString())) std::abort();
        kel::Json k;
        k.setUtilizaAcento(true);
        k.naoQuebrarLinha();
        k.setHJson(v.mapa());
        if (!ehJson(k.toString())) std::abort();
    }
    return 0;
}
