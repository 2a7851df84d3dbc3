// Readers that share no code with the engine, kept running so that a check after every
// single commit does not pay a start-up each time: Perl XBase's index reader for the tags
// (libdbd-xbase-perl) and python3-dbf for the table. Each answers one request per line and
// ends its answer with "END".
#pragma once
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tabelas/Apoio.h"

namespace kel::teste {

class Coprocesso {
public:
    // `programa` reads the script `roteiro` (written to `arquivo` in the current folder).
    Coprocesso(const std::string& programa, const std::string& arquivo, const std::string& roteiro) {
        escreve(arquivo, roteiro);
        int entrada[2], saida[2];
        if (::pipe(entrada) != 0 || ::pipe(saida) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(entrada[0], 0);
            ::dup2(saida[1], 1);
            ::dup2(saida[1], 2);
            for (int fd : {entrada[0], entrada[1], saida[0], saida[1]}) ::close(fd);
            ::setenv("PYTHONIOENCODING", "latin-1", 1);
            ::execl(programa.c_str(), programa.c_str(), arquivo.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(entrada[0]);
        ::close(saida[1]);
        escrita_ = ::fdopen(entrada[1], "w");
        leitura_ = ::fdopen(saida[0], "r");
    }
    ~Coprocesso() {
        if (escrita_) std::fclose(escrita_);
        if (leitura_) std::fclose(leitura_);
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    Coprocesso(const Coprocesso&) = delete;
    Coprocesso& operator=(const Coprocesso&) = delete;

    // The answer's lines, without the closing "END" (and empty when the reader died).
    std::vector<std::string> pergunta(const std::string& linha) {
        std::vector<std::string> v;
        if (!escrita_ || !leitura_) return v;
        std::fprintf(escrita_, "%s\n", linha.c_str());
        std::fflush(escrita_);
        std::string atual;
        for (int c; (c = std::fgetc(leitura_)) != EOF;) {
            if (c != '\n') {
                atual += static_cast<char>(c);
                continue;
            }
            if (atual == "END") return v;
            v.push_back(atual);
            atual.clear();
        }
        v.push_back("reader ended: " + atual);
        return v;
    }

private:
    pid_t pid_ = -1;
    FILE* escrita_ = nullptr;
    FILE* leitura_ = nullptr;
};

// "BAG TAG TYPE" -> "key recno" per entry (TYPE char or num, as index_dump takes it);
// "BAG TAG TYPE =KEY" -> the entries from the first at or after KEY, the reader's own seek.
inline const char* const kRoteiroXBase = R"(use strict;
use XBase::Index;
$| = 1;
while (my $l = <STDIN>) {
    chomp $l;
    my ($bag, $tag, $tipo, $busca) = split / /, $l, 4;
    my $ix = XBase::Index->new($bag, tag => $tag, type => ($tipo eq 'num' ? 'N' : 'C'));
    if (!$ix) { print "ERROR ", XBase::Index->errstr, "\nEND\n"; next; }
    if (defined $busca) { $busca =~ s/^=//; $ix->prepare_select_eq($busca); } else { $ix->prepare_select; }
    while (my @d = $ix->fetch) { print "@d\n"; }
    print "END\n";
}
)";

// "TABLE" -> "rows N" then per row "recno|deleted|CONTROLE|STATUS|CODAUT|DATA|HORA" (trimmed).
inline const char* const kRoteiroDbf = R"(import sys, dbf
for l in sys.stdin:
    t = dbf.Table(l.strip(), codepage='cp1252')
    t.open(mode=dbf.READ_ONLY)
    print('rows', len(t))
    for i, r in enumerate(t):
        print('%d|%s|%s|%s|%s|%s|%s' % (i + 1, dbf.is_deleted(r), r.controle.strip(), r.status.strip(),
              r.codaut.strip(), r.data, r.hora.strip()))
    t.close()
    print('END', flush=True)
)";

inline bool temXBase() { return ::access("/usr/bin/perl", X_OK) == 0 && temIndexDump(); }

}  // namespace kel::teste
