// The launcher's off-site copies, as a user runs them: a local repository
// in the test's folder, restic itself, and faults made for real (a
// repository gone, a full disk in a mount namespace of the test's own).
#include <QDir>

#include "launcher_fixture.h"

namespace pezolva {
namespace {

class LauncherOffsiteTest : public LauncherBackupTest {
  protected:
    void SetUp() override {
        LauncherBackupTest::SetUp();
        testing::write_file(password_repo, "frase-do-repositorio-9137\n");
        testing::write_file(password_bd, std::string(testproject::kPassePrincipal) + "\n");
        ASSERT_EQ(
            corre({"start", q(pasta()), "obras", "brasol.mdb"}, testproject::kPassePrincipal).saida,
            0);
    }
    Resultado pz(QStringList args, const QStringList& antes = {}) {
        args << "--project"
             << "obras"
             << "--password-file" << q(password_bd);
        return corre(args, nullptr, "", false, antes);
    }
    Resultado init(const std::string& repo) {
        return pz({"offsite", "init", q(repo), "--repo-password-file", q(password_repo)});
    }
    int quantas_fora(const std::string& json) {
        int n = 0;
        for (std::size_t i = json.find("\"fora\""); i != std::string::npos;
             i = json.find("\"fora\"", i + 1))
            ++n;
        return n;
    }

    std::string password_repo = dir.file("repo.pw");
    std::string password_bd = dir.file("bd.pw");
    std::string repo = dir.file("repo");
};

TEST_F(LauncherOffsiteTest, SetNeverMakesARepositoryOnlyInitDoes) {
    auto r =
        pz({"offsite", "set", q(dir.file("usb/repo")), "--repo-password-file", q(password_repo)});
    EXPECT_EQ(r.saida, 1);
    EXPECT_NE(r.err.find("Não existe a pasta"), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(dir.file("usb")));
    r = pz({"offsite", "set", "rest:https://ana:segredo@127.0.0.1:8000/r", "--repo-password-file",
            q(password_repo)});
    EXPECT_EQ(r.saida, 1);
    EXPECT_EQ(r.err.find("segredo"), std::string::npos) << r.err;
    r = pz({"offsite", "show"});
    EXPECT_NE(r.out.find("só no local"), std::string::npos) << r.out;
    ASSERT_EQ(init(repo).saida, 0);
    EXPECT_EQ(init(repo).saida, 1);
    // The project's file names the repository and the password's file, never the password.
    const std::string conf = testing::read_file(pasta() + "/pezolva_offsite.ini");
    EXPECT_NE(conf.find(repo), std::string::npos);
    EXPECT_EQ(conf.find("frase-do-repositorio"), std::string::npos);
    r = pz({"offsite", "show"});
    EXPECT_NE(r.out.find("Repositório: " + repo), std::string::npos) << r.out;
    testing::write_file(dir.file("errada.pw"), "outra\n");
    r = pz({"offsite", "set", q(repo), "--repo-password-file", q(dir.file("errada.pw"))});
    EXPECT_EQ(r.saida, 1);
    EXPECT_NE(r.err.find("palavra-passe do repositório"), std::string::npos) << r.err;
    EXPECT_EQ(pz({"offsite", "off"}).saida, 0);
    EXPECT_FALSE(std::filesystem::exists(pasta() + "/pezolva_offsite.ini"));
}

TEST_F(LauncherOffsiteTest, BackupSendsCopiesThatAreListedRestoredAndChecked) {
    ASSERT_EQ(init(repo).saida, 0);
    auto r = pz({"backup", "--all"});
    ASSERT_EQ(r.saida, 0) << r.err << r.out;
    EXPECT_NE(r.out.find("enviada para o repositório"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("bytes novos"), std::string::npos) << r.out;
    r = pz({"copies", "--json"});
    EXPECT_EQ(r.saida, 0) << r.err;
    EXPECT_EQ(quantas_fora(r.out), 3) << r.out;
    // Gone from the disk, still in the repository.
    const std::string copia = copias().front();
    std::filesystem::remove(pasta() + "/copiaseg/" + copia);
    r = pz({"restore", q(copia), "--yes"});
    EXPECT_EQ(r.saida, 0) << r.err << r.out;
    EXPECT_NE(r.out.find("Cópia concluida"), std::string::npos);
    r = pz({"offsite", "check", "--read-data"});
    EXPECT_EQ(r.saida, 0) << r.err << r.out;
    EXPECT_NE(pz({"offsite", "show"}).out.find("sem erros"), std::string::npos);
}

TEST_F(LauncherOffsiteTest, AnUnreachableRepositoryFailsTheRunKeepsTheCopyAndIsCaughtUpLater) {
    ASSERT_EQ(init(repo).saida, 0);
    std::filesystem::rename(repo, dir.file("repo-longe"));
    auto r = pz({"backup", "brasol.mdb"});
    EXPECT_EQ(r.saida, 1) << r.out;
    EXPECT_NE(r.out.find("Não existe um repositório em " + repo), std::string::npos) << r.out;
    ASSERT_EQ(copias().size(), 1u) << "the local copy is kept and named";
    const std::string por_enviar = copias().front();
    std::filesystem::rename(dir.file("repo-longe"), repo);
    r = pz({"copies", "--json"});
    EXPECT_EQ(quantas_fora(r.out), 0);
    // The next run, of another database, also sends what the last one could not.
    r = pz({"backup", "log.mdb"});
    EXPECT_EQ(r.saida, 0) << r.out;
    EXPECT_NE(r.out.find("Cópia " + por_enviar + " enviada"), std::string::npos) << r.out;
    EXPECT_EQ(quantas_fora(pz({"copies", "--json"}).out), 2);
}

TEST_F(LauncherOffsiteTest, WithoutResticTheLocalBackupIsUnaffectedAndTheRunSaysWhy) {
    ASSERT_EQ(init(repo).saida, 0);
    auto r = pz({"backup", "brasol.mdb"}, {"env", "PATH=" + q(dir.file("sem-programas"))});
    EXPECT_EQ(r.saida, 1) << r.out;
    EXPECT_NE(r.out.find("O programa restic não está instalado"), std::string::npos) << r.out;
    EXPECT_EQ(copias().size(), 1u);
    // Listing says the same, and still shows the local copies.
    r = corre({"copies", "--project", "obras", "--password-file", q(password_bd)}, nullptr, "",
              false, {"env", "PATH=" + q(dir.file("sem-programas"))});
    EXPECT_EQ(r.saida, 1);
    EXPECT_NE(r.out.find(copias().front()), std::string::npos) << r.out;
    EXPECT_NE(r.err.find("restic não está instalado"), std::string::npos) << r.err;
}

TEST_F(LauncherOffsiteTest, NoPasswordReachesAnyProgramsArgumentsOrEnvironment) {
    ASSERT_EQ(init(repo).saida, 0);
    const std::string traco = dir.file("execve.txt");
    const auto r = pz({"backup", "--all"},
                      {"strace", "-f", "-v", "-s", "4096", "-e", "trace=execve", "-o", q(traco)});
    ASSERT_EQ(r.saida, 0) << r.err << r.out;
    const std::string execs = testing::read_file(traco);
    EXPECT_NE(execs.find("restic"), std::string::npos) << "restic was run";
    EXPECT_NE(execs.find("RESTIC_PASSWORD_FILE=" + password_repo), std::string::npos);
    EXPECT_EQ(execs.find("frase-do-repositorio"), std::string::npos);
    EXPECT_EQ(execs.find(testproject::kPassePrincipal), std::string::npos);
}

TEST_F(LauncherOffsiteTest, AFullRepositoryFailsTheRunAndKeepsTheLocalCopy) {
    // A 40 KB disk (the repository fits, a copy does not) of the test's own, in a mount namespace
    // without root.
    const std::string cheio = dir.file("cheio");
    std::filesystem::create_directories(cheio);
    const QString passos =
        q("mount -t tmpfs -o size=40k tmpfs '" + cheio + "' && \"$0\" offsite init '" + cheio +
          "/repo' --repo-password-file '" + password_repo + "' --project obras --password-file '" +
          password_bd + "' && exec \"$0\" \"$@\"");
    const auto r = pz({"backup", "--all"}, {"unshare", "-Urm", "sh", "-c", passos});
    if (r.err.find("unshare") != std::string::npos) GTEST_SKIP() << r.err;
    EXPECT_EQ(r.saida, 1) << r.err << r.out;
    EXPECT_NE(r.out.find("Não há espaço no destino do repositório"), std::string::npos) << r.out;
    EXPECT_EQ(copias().size(), 3u);
}

TEST_F(LauncherOffsiteTest, AWholeProjectComesBackFromTheRepositoryAlone) {
    ASSERT_EQ(init(repo).saida, 0);
    ASSERT_EQ(pz({"backup", "--all"}).saida, 0);
    // The machine is lost: the project folder and every setting.
    std::filesystem::remove_all(pasta());
    std::filesystem::remove_all(dir.file("config"));
    std::filesystem::remove_all(dir.file("data"));
    const std::string nova = dir.file("recuperada");
    auto r = corre({"offsite", "recover", q(repo), "--project", "obras", q(nova),
                    "--repo-password-file", q(password_repo), "--password-file", q(password_bd)});
    ASSERT_EQ(r.saida, 0) << r.err << r.out;
    for (const char* f : {"brasol.mdb", "brasol_fotos.mdb", "log.mdb", "estr_b.ebd", "estr_f.ebd",
                          "estr_l.ebd", "pezolva_offsite.ini"}) {
        EXPECT_TRUE(std::filesystem::exists(nova + "/" + f)) << f;
    }
    // Registered here, with its register: it backs up, into its new folder, and off-site again.
    EXPECT_NE(corre({"projects"}).out.find(nova), std::string::npos);
    r = pz({"backup", "--all"});
    EXPECT_EQ(r.saida, 0) << r.err << r.out;
    EXPECT_TRUE(std::filesystem::exists(nova + "/copiaseg"));
    EXPECT_NE(r.out.find("enviada para o repositório"), std::string::npos) << r.out;
    EXPECT_EQ(pz({"verify"}).saida, 0);
    // Never over something: the folder must be empty.
    r = corre({"offsite", "recover", q(repo), "--project", "obras", q(nova), "--repo-password-file",
               q(password_repo), "--password-file", q(password_bd)});
    EXPECT_EQ(r.saida, 1);
    EXPECT_NE(r.err.find("não está vazia"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace pezolva
