// The two local tables: `control`, one row per finished sale of this POS, and `shipoff`,
// the Shipay orders still to be cancelled at Shipay. Their layouts, tags and status codes.
#pragma once
#include "src/tabelas/Tabelas.h"

namespace kel {

// STATUS of `control`.
inline constexpr const char* kStatusAutorizado = " ";
inline constexpr const char* kStatusPendenteMulti = "P";
inline constexpr const char* kStatusDesfeito = "D";
inline constexpr const char* kStatusCancelado = "C";
inline constexpr const char* kStatusNegado = "N";  // shown when present, never written here
// STATUS of `shipoff`.
inline constexpr const char* kShipoffPendente = "P";
inline constexpr const char* kShipoffResolvido = "R";

EstruturaTabela DEFINEESTRUTURATABELACONTROL();
IndicesTabela DEFINEINDICESTABELACONTROL();
EstruturaTabela DEFINEESTRUTURATABELASHIPOFF();
IndicesTabela DEFINEINDICESTABELASHIPOFF();
// The registry: "control" first, then "shipoff".
EstruturaTabelas ESTRUTURATABELASSISTEMA();

// Registers the definitions when asked, then opens every registered table shared.
bool VARARIZIZAVIVIVOR_ABRETABELAS(bool registrar);

}  // namespace kel
