#!/usr/bin/env bash
# Packs both builds into build/dist/Halvetor-VERSION.zip with a short Slovak
# read-me and their checksums, and the tests that run on Windows itself into
# build/dist/Halvetor-VERSION-tests.zip.
set -euo pipefail
cd "$(dirname "$0")/.."
version=${1:?version}
stage=build/dist/Halvetor-$version
zipfile=build/dist/Halvetor-$version.zip
rm -rf "$stage" "$zipfile"
mkdir -p "$stage/x64"
cp build/Halvetor.exe "$stage/Halvetor.exe"
cp build/x64/Halvetor.exe "$stage/x64/Halvetor.exe"
# CR LF line ends, and a byte order mark: Notepad before Windows 10 1903
# takes UTF-8 without one for the ANSI code page.
printf '\xef\xbb\xbf' > "$stage/README.txt"
sed 's/$/\r/' >> "$stage/README.txt" <<TEXT
Halvetor $version

Halvetor ukončí zvolený spustený program po uplynutí odpočítavania.
Zo zoznamu programov vyberte program, nastavte čas a stlačte "Vypni".
Keď čas dobehne na 0:00:00, Halvetor zvolený program zavrie tak, ako by ho
zavrelo jeho tlačidlo zatvorenia, aby si mohol uložiť prácu (napríklad sa
spýtať, či uložiť zmeny). Aj program, ktorý chvíľu nereaguje (počíta,
synchronizuje, načítava), dostane túto žiadosť a prečíta si ju, keď
skončí. Program, ktorý má 10 sekúnd po konci ešte otvorené okno, Halvetor
vtedy ukončí. Program, ktorý žiadosť prijal a okno už nemá (pri odchode
ešte ukladá prácu), dostane najviac 30 sekúnd od konca; programy v okne
príkazového riadka, ktoré Windows zatvára jeden po druhom, 5 sekúnd na
každý (najviac 30). Hneď ukončí len program, ktorého okná žiadosť odmietnu.
Medzitým ikona Halvetora ukazuje, ktorý program zatvára a o koľko sekúnd
ho ukončí. Kto pri počítači program chce ponechať, zavrie Halvetor: potom
sa neukončí nič (program, ktorý už žiadosť dostal, sa ešte môže spýtať alebo
zavrieť). Keď program skončí, Halvetor sa zavrie.
Naposledy spustený čas si Halvetor pamätá.
Kým počítač spí, odpočítavanie stojí a po prebudení pokračuje tam, kde prestalo:
v režime spánku, v režime dlhodobého spánku (hibernácie) aj na notebooku
s moderným pohotovostným režimom (zatvorené veko alebo stlačené tlačidlo
napájania), a to od chvíle, keď Windows programom oznámi prechod do
pohotovosti, zvyčajne pár sekúnd po zhasnutí obrazovky. Asi dve minúty po
spustení Windows alebo po prihlásení to Windows programom oznámiť nemusí
a odpočítavanie potom beží ďalej. Len zhasnutá obrazovka bez spánku
odpočítavanie nezastaví.

Minútu pred koncom Halvetor upozorní toho, kto vo zvolenom programe pracuje:
keď zostávajúci čas prvýkrát dosiahne 0:01:00, Windows zobrazí oznámenie
od ikony Halvetora v oznamovacej oblasti panela úloh (vo Windows 10 a 11
vpravo dole), ktoré program pomenuje tak, ako je v zozname, a vyzve
uložiť si prácu. Príde raz za odpočítavanie, znova len vtedy, keď čas
zmeníte na viac ako minútu. Ak nastavíte minútu alebo menej, upozornenie
nepríde. Ak počítač v tej chvíli spí, príde po prebudení. Program, ktorý
sa medzitým zavrel, upozornenie nepomenuje. Ikona je v oznamovacej oblasti,
len kým odpočítavanie beží; ukazuje zostávajúci čas a zvolený program
a kliknutím na ňu alebo na oznámenie sa okno Halvetora vráti a čas môžete
hneď zmeniť. Režim Nerušiť (Asistent sústredenia) môže oznámenie zadržať.

Ktorý súbor spustiť:
- 64-bitové Windows: x64\\Halvetor.exe (odporúčaný) alebo Halvetor.exe.
- 32-bitové Windows: Halvetor.exe.

Program netreba inštalovať: súbor skopírujte kamkoľvek a spustite ho.
Nepotrebuje práva správcu ani žiadne ďalšie knižnice.

Program nie je podpísaný, preto ho Windows pri prvom spustení môže zastaviť
s upozornením, že pochádza od neznámeho vydavateľa: v tom okne kliknite na
odkaz s ďalšími informáciami a potom na tlačidlo, ktoré program aj tak
spustí.

Že ide presne o zostavený súbor, overíte podľa kontrolných súčtov v súbore
SHA256SUMS. V priečinku so súbormi otvorte príkazový riadok a zadajte
  certutil -hashfile x64\\Halvetor.exe SHA256
alebo v PowerShelli
  Get-FileHash x64\\Halvetor.exe
(pre 32-bitový súbor Halvetor.exe namiesto x64\\Halvetor.exe). Vypísaný
súčet sa musí zhodovať so súčtom pri tom istom súbore v SHA256SUMS; na
veľkosti písmen nezáleží. Na Linuxe: sha256sum -c SHA256SUMS.
TEXT
(cd "$stage" && sha256sum Halvetor.exe x64/Halvetor.exe > SHA256SUMS)
(cd "$stage" && zip -q -r -X "../Halvetor-$version.zip" Halvetor.exe x64 README.txt SHA256SUMS)
echo "dist: $zipfile"
(cd "$stage" && sha256sum -c SHA256SUMS)

# The kit: each build's test programs where the tests look for Halvetor.exe
# and their fixtures (two folders up from win\bin), as in build/.
kit=build/dist/Halvetor-$version-tests
kitzip=build/dist/Halvetor-$version-tests.zip
rm -rf "$kit" "$kitzip"
programs=(kit_runner.exe e2e_driver.exe testprog.exe console_testprog.exe dwm.exe ApplicationFrameHost.exe
  bench_shown.exe styled_testprog.exe)
for build in "" x64/; do
  bin=build/${build}win/bin
  mkdir -p "$kit/${build}win/bin"
  cp "build/${build}Halvetor.exe" "$kit/${build}Halvetor.exe"
  for program in "$bin"/*_test.exe "${programs[@]/#/$bin/}"; do
    cp "$program" "$kit/${build}win/bin/"
  done
done
# Symbols are of no use there; without them the programs are less than half the size.
i686-w64-mingw32-strip "$kit"/win/bin/*.exe
x86_64-w64-mingw32-strip "$kit"/x64/win/bin/*.exe
sed 's/$/\r/' tests/kit/run-tests.cmd > "$kit/run-tests.cmd"
printf '\xef\xbb\xbf' > "$kit/README.txt"
sed 's/$/\r/' >> "$kit/README.txt" <<TEXT
Halvetor $version: testy na počítači s Windows

Tieto testy overia Halvetor priamo na tomto počítači (Windows 10 alebo 11,
64- aj 32-bitové).

1. Rozbaľte celý zip do vlastného priečinka, napríklad do Dokumentov.
2. V ňom dvakrát kliknite na run-tests.cmd. Testy bežia niekoľko minút
   a otvárajú a zatvárajú vlastné okná; nechajte ich tak, kým okno
   s priebehom nenapíše, že skončili.
3. Pošlite súbor results.txt, ktorý vznikne v tom istom priečinku.

Netreba nič inštalovať ani mať práva správcu. Testy ukončujú len programy,
ktoré samy spustili. Čas, ktorý si Halvetor pamätá
(HKEY_CURRENT_USER\\Software\\Dravelo\\Halvetor\\Cas), si pred testami
odložia a potom ho vrátia, aj keď testy zastavíte v polovici; kľúče, ktoré
si v registri vytvoria pre seba, potom odstránia. Nemenia mierku obrazovky
ani predvolený prehliadač či priradenia súborov. Testy, ktoré by to
potrebovali, sa na Windows preskočia a results.txt uvádza prečo.

Programy nie sú podpísané, rovnako ako Halvetor: Windows môže pri prvom
spustení upozorniť na neznámeho vydavateľa; v tom okne kliknite na odkaz
s ďalšími informáciami a potom na tlačidlo, ktoré program aj tak spustí.

Na konci testy asi minútu merajú, ako rýchlo sa Halvetor spúšťa a obnovuje
zoznam programov, aj medzi 600 vlastnými oknami, ktoré potom zavrú; aj tieto
údaje sú v results.txt. Ak ich nechcete, otvorte v priečinku príkazový riadok
a zadajte
  set HALVETOR_KIT_NO_SPEED=1
  run-tests.cmd

Priečinok logs obsahuje celý výstup každého testovacieho programu.
TEXT
(cd "$kit" && zip -q -r -X "../Halvetor-$version-tests.zip" .)
echo "dist: $kitzip"
