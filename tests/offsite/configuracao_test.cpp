#include "offsite/configuracao.h"

#include <gtest/gtest.h>

#include "support/fixtures.h"

namespace pezolva::offsite {
namespace {

TEST(ConfiguracaoTest, ARepositoryWithAPasswordInItsAddressIsRefused) {
    for (const std::string r :
         {"rest:https://ana:segredo@backup.example:8000/obras", "s3:https://k:s@host/bucket",
          "sftp://ana:segredo@host//srv/repo"}) {
        const auto porque = recusa_repositorio(r);
        ASSERT_TRUE(porque) << r;
        EXPECT_EQ(porque->find("segredo"), std::string::npos) << "the refusal repeats no secret";
    }
    EXPECT_FALSE(recusa_repositorio("sftp:ana@host:/srv/repo"));
    EXPECT_FALSE(recusa_repositorio("rest:https://backup.example:8000/obras"));
    EXPECT_FALSE(recusa_repositorio("/mnt/usb/repo"));
    EXPECT_TRUE(recusa_repositorio("repo"));
    EXPECT_TRUE(recusa_repositorio("local:"));
    EXPECT_TRUE(recusa_repositorio(""));
}

TEST(ConfiguracaoTest, ItIsKeptInTheProjectFolderReadableByTheTeam) {
    testing::TestServices t;
    FileSystem& files = t.services.files;
    const std::string pasta = t.dir.file("");
    EXPECT_FALSE(le_configuracao(files, pasta));
    ConfiguracaoOffsite c;
    c.repositorio = "/mnt/usb/repo";
    c.ficheiro_password = "/etc/pezolva/repo.pw";
    c.comando_sftp = "ssh -p 2222\nrm -rf /";  // a value never breaks into another line
    c.ultimo_prune = "20261207";
    grava_configuracao(files, pasta, c);
    const auto lida = le_configuracao(files, pasta);
    ASSERT_TRUE(lida);
    EXPECT_EQ(lida->repositorio, c.repositorio);
    EXPECT_EQ(lida->ficheiro_password, c.ficheiro_password);
    EXPECT_EQ(lida->comando_sftp, "ssh -p 2222 rm -rf /");
    EXPECT_EQ(lida->ultimo_prune, "20261207");
    EXPECT_EQ(files.permissions(caminho_configuracao(pasta)), 0644u);
}

}  // namespace
}  // namespace pezolva::offsite
