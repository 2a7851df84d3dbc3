// Service control: stopping and starting a system service (the VPN client's) through
// commands that the installation gives. A command runs without a shell, as a program with
// fixed arguments, detached: nobody waits for it and it never stays behind as a zombie.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "src/common/Restaura.h"

namespace kel::win {

// Installation settings with the stop and start commands of the VPN client's service, and
// their defaults.
inline constexpr const char* kAjustePararOpenVpn = "ComandoPararOpenVPN";
inline constexpr const char* kAjusteIniciarOpenVpn = "ComandoIniciarOpenVPN";
inline constexpr const char* kPadraoPararOpenVpn = "/usr/bin/systemctl stop OpenVPNService";
inline constexpr const char* kPadraoIniciarOpenVpn = "/usr/bin/systemctl start OpenVPNService";

// Splits a command line into its arguments: blanks and tabs separate, double quotes group
// (and are dropped); nothing else is interpreted.
std::vector<std::string> argumentosDoComando(const std::string& linha);

// Starts argv[0] (an absolute path, or a name looked up in PATH before starting) with the
// other elements as its arguments, in a session of its own, with its standard streams on
// /dev/null and none of our descriptors. Returns once the program has been started (false
// when it could not be): it does not wait for the program to end.
bool iniciaDesanexado(const std::vector<std::string>& argv);

// What runs the commands; tests install a fake one.
class ControleServicos {
public:
    virtual ~ControleServicos() = default;
    // Starts the command without waiting for it; false when it could not be started.
    virtual bool executa(const std::vector<std::string>& argv) = 0;
};
ControleServicos& controleServicos();
// nullptr puts back the real one (iniciaDesanexado).
void instalaControleServicos(std::shared_ptr<ControleServicos> c);
// The same for a scope: the one installed before comes back when the guard ends.
Restaura trocaControleServicos(std::shared_ptr<ControleServicos> c);

// The stop command, then the start command, each started without waiting for it; an empty
// command is skipped. A command that cannot start changes nothing else.
void reiniciaServico(const std::string& comandoParar, const std::string& comandoIniciar);

}  // namespace kel::win
