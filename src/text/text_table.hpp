// Every text the program shows: CFT_TEXT(name, English, Brazilian Portuguese). Fields are numbered: "{0}", "{1}".
// A text said of a count has a form for one and one for other counts in each language: CFT_COUNTED(name, English one,
// English other, Portuguese one, Portuguese other). A number and its unit are joined by a no-break space (\u00A0),
// which no line breaks.
// Included by text/texts.hpp and text/texts.cpp with both macros defined; no include guard on purpose.
// What stays English lives elsewhere: the build's own output and reasons, file and key names, the fields of the
// "Copy details" report.

// The window and the frame.
CFT_TEXT(setup_window_title, "CFT Recomp Setup", "CFT Recomp Setup")
CFT_TEXT(monitor_app_name, "Crown Forge Tactics build", "Crown Forge Tactics - compilação")
CFT_TEXT(monitor_window_title, "Crown Forge Tactics - PC build", "Crown Forge Tactics - versão para PC")
CFT_TEXT(frame_title, "CROWN FORGE TACTICS", "CROWN FORGE TACTICS")
CFT_TEXT(frame_waiting, "Waiting for the build to start...", "Aguardando a compilação começar...")
CFT_TEXT(rail_heading, "STEPS", "ETAPAS")
CFT_COUNTED(rail_earlier, "{0} earlier", "{0} earlier", "{0} anterior", "{0} anteriores")
CFT_TEXT(rail_more, "+{0} more", "+{0} a seguir")

// Times and sizes.
CFT_TEXT(duration_seconds, "{0}\u00A0s", "{0}\u00A0s")
CFT_TEXT(duration_minutes, "{0}\u00A0min", "{0}\u00A0min")
CFT_TEXT(duration_hours, "{0}\u00A0h\u00A0{1}\u00A0min", "{0}\u00A0h\u00A0{1}\u00A0min")
CFT_TEXT(time_left_estimating, "estimating...", "calculando...")
CFT_TEXT(time_left_under_a_minute, "under a minute", "menos de um minuto")
CFT_TEXT(time_left_about, "about {0}", "cerca de {0}")
CFT_TEXT(elapsed_note, "Elapsed  {0}", "Decorrido  {0}")
CFT_TEXT(built_in, "Built in {0}.", "Compilado em {0}.")
CFT_TEXT(size_gigabytes, "{0}\u00A0GB", "{0}\u00A0GB")
CFT_TEXT(size_megabytes, "{0}\u00A0MB", "{0}\u00A0MB")
CFT_TEXT(size_kilobytes, "{0}\u00A0KB", "{0}\u00A0KB")

// The running panel.
CFT_TEXT(step_starting, "Starting", "Iniciando")
CFT_TEXT(status_working, "Working...", "Processando...")
CFT_TEXT(status_waiting, "Waiting...", "Aguardando...")
CFT_TEXT(status_starting, "Starting...", "Iniciando...")
CFT_TEXT(stat_build_steps, "BUILD STEPS", "PASSOS")
CFT_TEXT(stat_time_left, "TIME LEFT", "TEMPO RESTANTE")
CFT_TEXT(stat_status, "STATUS", "SITUAÇÃO")
CFT_TEXT(stat_this_step, "THIS STEP", "ETAPA ATUAL")
CFT_TEXT(count_of, "{0} of {1}", "{0} de {1}")
CFT_TEXT(step_of, "step {0} of {1}", "etapa {0} de {1}")
CFT_TEXT(first_build_hint,
         "The first build compiles the whole game: about 20-45 minutes on a desktop PC, longer on a Steam Deck.",
         "A primeira compilação processa o jogo inteiro: de 20 a 45 minutos em um PC de mesa, mais no Steam Deck.")
CFT_TEXT(just_compiled, "JUST COMPILED", "RECÉM-COMPILADOS")

// The steps a build goes through, before the build names its own.
CFT_TEXT(step_check, "Checking your files", "Verificando seus arquivos")
CFT_TEXT(step_tools, "Getting the build tools", "Baixando as ferramentas")
CFT_TEXT(step_update, "Unpacking update 1.5.0", "Extraindo a atualização 1.5.0")
CFT_TEXT(step_translate, "Translating the game's code to C", "Traduzindo o código para C")
CFT_TEXT(step_compile, "Compiling the game", "Compilando o jogo")
CFT_TEXT(step_finish, "Finishing the game folder", "Finalizando a pasta do jogo")

// End screens of both modes.
CFT_TEXT(ready_title, "Your game is ready", "Seu jogo está pronto")
CFT_TEXT(stopped_title, "The build stopped", "A compilação parou")
CFT_TEXT(vanished_title, "The build is no longer running", "A compilação não está mais rodando")
CFT_TEXT(button_play, "Play", "Jogar")
CFT_TEXT(button_close, "Close", "Fechar")
CFT_TEXT(button_copy_details, "Copy details", "Copiar detalhes")
CFT_TEXT(copied, "Copied. Paste it where you ask for help.", "Copiado. Cole onde você for pedir ajuda.")
CFT_TEXT(copy_failed, "Could not copy the details: {0}", "Não foi possível copiar os detalhes: {0}")

// The build monitor.
CFT_TEXT(monitor_subtitle, "Building the PC version from your own copy of the game",
         "Gerando a versão para PC a partir da sua própria cópia do jogo")
CFT_TEXT(monitor_ready_text, "{0}It can now be started from here or from cft.exe in the game folder.",
         "{0}O jogo já pode ser aberto daqui ou pelo cft.exe na pasta do jogo.")
CFT_TEXT(monitor_open_game_folder, "Open the game folder", "Abrir a pasta do jogo")
CFT_TEXT(monitor_play_failed, "The game could not be started from here: start it from {0}",
         "Não foi possível abrir o jogo daqui: abra-o em {0}")
CFT_TEXT(monitor_vanished_reason, "Its terminal window was closed, or it was stopped, during \"{0}\".",
         "A janela do terminal foi fechada, ou a compilação foi interrompida, durante \"{0}\".")
CFT_TEXT(monitor_reason_unknown, "See the terminal window for the reason.", "Veja o motivo na janela do terminal.")
CFT_TEXT(monitor_run_again, "Running it again continues where it stopped.",
         "Ao rodar de novo, a compilação retoma de onde parou.")
CFT_TEXT(monitor_printed_in_log, "Everything it printed is in {0}", "Tudo o que a compilação exibiu está em {0}")
CFT_TEXT(monitor_printed_in_terminal, "Everything it printed is in its terminal window.",
         "Tudo o que a compilação exibiu está na janela do terminal.")
CFT_TEXT(monitor_footer_running,
         "Closing this window does not stop the build. Every detail is in its terminal window.",
         "Fechar esta janela não interrompe a compilação. Todos os detalhes estão na janela do terminal.")
CFT_TEXT(monitor_footer_ended, "You can close this window.", "Você pode fechar esta janela.")

// Setup's frame.
CFT_TEXT(setup_subtitle, "Build the PC version from your own copy of the game",
         "Gere a versão para PC a partir da sua própria cópia do jogo")
CFT_TEXT(setup_footer_building,
         "Closing this window stops the build; building again continues where it stopped. Details: {0}",
         "Fechar esta janela interrompe a compilação; ao compilar de novo, ela retoma de onde parou. Detalhes: {0}")
CFT_TEXT(setup_footer_idle,
         "No administrator rights needed. Your files are read where they are; nothing of the game is in this program.",
         "Não precisa de administrador. Seus arquivos são lidos onde estão; nada do jogo vem neste programa.")
CFT_TEXT(script_missing,
         "{0} was not found next to this program. Extract the whole CFT Recomp zip into a new folder and run CFT "
         "Recomp Setup.exe from there.",
         "{0} não foi encontrado ao lado deste programa. Extraia o zip inteiro do CFT Recomp numa pasta nova e abra o "
         "CFT Recomp Setup.exe de lá.")

// Setup's game files screen.
CFT_TEXT(files_title, "Your game files", "Seus arquivos do jogo")
CFT_TEXT(files_note, "Your own dump. The files stay where they are: nothing is copied or sent anywhere.",
         "Seu próprio dump. Os arquivos ficam onde estão: nada é copiado nem enviado.")
CFT_TEXT(files_first_build, "The first build downloads its tools once (about 1 GB) and takes about 20-45 minutes.",
         "A primeira compilação baixa as ferramentas uma vez (cerca de 1 GB) e leva de 20 a 45 minutos.")
CFT_TEXT(not_chosen, "not chosen yet", "nenhum arquivo escolhido")
CFT_COUNTED(searching, "Searching... {0} package read so far.", "Searching... {0} packages read so far.",
            "Procurando... {0} pacote lido até agora.", "Procurando... {0} pacotes lidos até agora.")
// Counted by the things still needed, which {0} lists.
CFT_COUNTED(still_needed, "Still needed: {0}.", "Still needed: {0}.", "Ainda falta: {0}.", "Ainda faltam: {0}.")
CFT_TEXT(list_separator, ", ", ", ")
CFT_TEXT(needed_base, "the base game", "o jogo base")
CFT_TEXT(needed_update, "update 1.5.0", "a atualização 1.5.0")
CFT_TEXT(needed_keys, "your prod.keys", "seu prod.keys")
CFT_TEXT(more_notes, "+{0} more (hover here to read)", "+{0} a mais (passe o mouse para ler)")
CFT_TEXT(check_files, "Check the files", "Verificar arquivos")
CFT_TEXT(stop_checking, "Stop checking", "Parar verificação")
CFT_TEXT(stopping_check, "Stopping the check...", "Parando a verificação...")
CFT_TEXT(checking_files, "Checking the files... {0} of {1}, {2}\u00A0MB/s",
         "Verificando os arquivos... {0} de {1}, {2}\u00A0MB/s")
CFT_TEXT(checking_files_sizing, "Checking the files... {0} so far, {1}\u00A0MB/s",
         "Verificando os arquivos... {0} até agora, {1}\u00A0MB/s")
CFT_TEXT(build_the_game, "Build the game", "Compilar o jogo")
CFT_TEXT(build_looking, "Looking at the files...", "Conferindo os arquivos...")
CFT_TEXT(join_parts, "Join the parts", "Juntar as partes")
CFT_TEXT(stop_joining, "Stop joining", "Parar de juntar")
CFT_TEXT(stopping_join, "Stopping the join...", "Parando a junção...")
CFT_TEXT(joining_parts, "Joining the parts... {0} of {1}, {2}\u00A0MB/s",
         "Juntando as partes... {0} de {1}, {2}\u00A0MB/s")
CFT_TEXT(joining_parts_sizing, "Joining the parts... {0} so far, {1}\u00A0MB/s",
         "Juntando as partes... {0} até agora, {1}\u00A0MB/s")
CFT_TEXT(joined_into, "The parts were joined into {0}.", "As partes foram juntadas em {0}.")
CFT_TEXT(join_first, "Join the parts, then build the game.", "Junte as partes e depois compile o jogo.")
CFT_TEXT(join_stopped, "Joining stopped. Nothing was kept.", "A junção foi interrompida. Nada foi mantido.")
CFT_TEXT(join_no_space, "Not enough space to join the parts: {0} free on {1}, {2} needed.",
         "Não há espaço para juntar as partes: {0} livres em {1}, são necessários {2}.")
CFT_TEXT(join_disk_full,
         "The disk ran full while the parts were joined. Nothing was kept; free some space and try again.",
         "O disco encheu enquanto as partes eram juntadas. Nada foi mantido; libere espaço e tente de novo.")
CFT_TEXT(join_write_failed, "The parts could not be joined ({0}). Nothing was kept.",
         "Não foi possível juntar as partes ({0}). Nada foi mantido.")
CFT_TEXT(join_read_failed, "Part {0} could not be read ({1}). Copy it again from the card.",
         "Não foi possível ler a parte {0} ({1}). Copie-a de novo do cartão SD.")
CFT_TEXT(join_part_changed, "A part changed while the parts were joined, so nothing was kept. Join them again.",
         "Uma parte mudou enquanto as partes eram juntadas, então nada foi mantido. Junte-as de novo.")

CFT_TEXT(back_to_play, "Back to Play", "Voltar para jogar")

// The pickers: dialog titles, buttons, rows and the dialogs' filters.
CFT_TEXT(pick_base_title, "Choose the base game (.nsp)", "Escolha o jogo base (.nsp)")
CFT_TEXT(pick_update_title, "Choose update 1.5.0 (.nsp)", "Escolha a atualização 1.5.0 (.nsp)")
CFT_TEXT(pick_keys_title, "Choose your prod.keys", "Escolha seu prod.keys")
CFT_TEXT(pick_dlc_title, "Choose the folder with your DLCs", "Escolha a pasta com suas DLCs")
CFT_TEXT(pick_all_title, "Choose a folder with all of them", "Escolha uma pasta com todos eles")
CFT_TEXT(pick_nothing_title, "Choose", "Escolher")
CFT_TEXT(button_browse, "Browse...", "Procurar...")
CFT_TEXT(button_choose_folder, "Choose folder...", "Escolher pasta...")
CFT_TEXT(button_choose_all, "Choose a folder with all of them...", "Escolher uma pasta com todos eles...")
CFT_TEXT(row_base, "Base game (.nsp)", "Jogo base (.nsp)")
CFT_TEXT(row_update, "Update 1.5.0 (.nsp)", "Atualização 1.5.0 (.nsp)")
CFT_TEXT(row_keys, "Keys (prod.keys)", "Chaves (prod.keys)")
CFT_TEXT(row_dlcs, "DLCs (optional)", "DLCs (opcional)")
CFT_TEXT(filter_packages, "Nintendo Switch package (*.nsp)", "Pacote do Nintendo Switch (*.nsp)")
CFT_TEXT(filter_keys, "Keys (prod.keys)", "Chaves (prod.keys)")
CFT_TEXT(filter_all, "All files", "Todos os arquivos")

// Verdicts on the chosen files.
CFT_TEXT(verdict_unreadable_package, "not a Nintendo Switch package this setup can read",
         "não é um pacote do Nintendo Switch que este setup consegue ler")
CFT_TEXT(verdict_game, "Crown Forge Tactics, {0}", "Crown Forge Tactics, {0}")
CFT_TEXT(release_us, "US release", "versão americana")
CFT_TEXT(release_japanese, "Japanese release", "versão japonesa")
CFT_TEXT(verdict_base_not_update, "this is the base game, not the update", "este é o jogo base, não a atualização")
CFT_TEXT(verdict_other_release_update, "an update for the other release of the game",
         "uma atualização para a outra versão do jogo")
CFT_TEXT(verdict_update_not_base, "this is the update, not the base game", "esta é a atualização, não o jogo base")
CFT_TEXT(verdict_dlc, "this is a DLC", "isto é uma DLC")
CFT_TEXT(verdict_other_title, "not Crown Forge Tactics", "não é Crown Forge Tactics")
CFT_TEXT(verdict_keys_found, "found", "encontradas")
CFT_TEXT(verdict_keys_wrong, "not a prod.keys file", "não é um arquivo prod.keys")
CFT_TEXT(verdict_keys_old, "may be too old", "podem estar desatualizadas")
CFT_TEXT(verdict_no_dlc, "none found (optional)", "nenhuma encontrada (opcional)")
CFT_COUNTED(verdict_dlcs, "{0} DLC found", "{0} DLCs found", "{0} DLC encontrada", "{0} DLCs encontradas")
CFT_TEXT(verdict_not_found, "not found", "arquivo não encontrado")
CFT_TEXT(verdict_checking, "checking...", "verificando...")
CFT_TEXT(verdict_folder, "this is a folder, not a file", "isto é uma pasta, não um arquivo")
CFT_TEXT(verdict_not_a_file, "this is not a file", "isto não é um arquivo")
CFT_TEXT(verdict_cannot_read, "cannot be read", "o arquivo não pode ser lido")
CFT_TEXT(verdict_incomplete, "This file is incomplete ({0} of {1}). Copy or dump it again.",
         "Arquivo incompleto ({0} de {1}). Copie de novo ou refaça o dump.")
CFT_TEXT(verdict_cartridge_image,
         "This is a cartridge image (XCI); the build needs the .nsp packages: dump the base game and the update as "
         ".nsp.",
         "É uma imagem de cartucho (XCI); a compilação usa .nsp: faça o dump do jogo base e da atualização em .nsp.")
CFT_TEXT(verdict_cartridge_image_of, "This is a cartridge image (XCI) {0}: dump the base game and the update as .nsp.",
         "Imagem de cartucho (XCI) {0}: faça o dump do jogo base e da atualização em .nsp.")
CFT_TEXT(verdict_compressed, "This is a compressed package ({0}); decompress it to .nsp first.",
         "É um pacote compactado ({0}); descompacte-o para .nsp antes.")
CFT_TEXT(verdict_compressed_of, "This is a compressed package ({0}) {1}; decompress it to .nsp first.",
         "É um pacote compactado ({0}) {1}; descompacte-o para .nsp antes.")
CFT_TEXT(holds_base, "of the base game ({0})", "do jogo base ({0})")
CFT_TEXT(holds_update, "of an update ({0})", "de uma atualização ({0})")
CFT_TEXT(holds_dlc, "of a DLC ({0})", "de uma DLC ({0})")
CFT_TEXT(holds_other_game, "of another game", "de outro jogo")
CFT_COUNTED(verdict_split, "{1}, split into {0} part, {2}", "{1}, split into {0} parts, {2}",
            "{1}, dividido em {0} parte, {2}", "{1}, dividido em {0} partes, {2}")
CFT_TEXT(verdict_split_part_missing, "Part {0} of this split dump is missing. Copy it again from the card.",
         "Falta a parte {0} deste dump dividido. Copie-a de novo do cartão SD.")
CFT_TEXT(dump_named, "{0}: {1}", "{0}: {1}")
CFT_TEXT(note_keys_old_base,
         "Your prod.keys may be too old for the base game: it has no {0}. If the build stops, dump your keys again.",
         "Seu prod.keys pode estar desatualizado para o jogo base: falta {0}. Se a compilação parar, refaça o dump das "
         "chaves.")
CFT_TEXT(note_keys_old, "Your prod.keys may be too old for update 1.5.0: it has no {0}. If the build stops, dump your keys again.",
         "Seu prod.keys pode estar desatualizado para a atualização 1.5.0: falta {0}. Se a compilação parar, refaça o "
         "dump das chaves.")

CFT_TEXT(files_changed_at_start, "The build did not start: a chosen file changed on disk. Its row says what it is now.",
         "A compilação não começou: um arquivo escolhido mudou no disco. A linha dele mostra o que ele é agora.")

// Where setup runs.
CFT_TEXT(note_setup_gone,
         "The setup folder is gone (deleted or moved). Extract the port again, then start setup from its folder.",
         "A pasta do setup sumiu (foi apagada ou movida). Extraia o port de novo e abra o setup pela pasta dele.")
CFT_TEXT(note_unwritable,
         "This folder cannot be written to. Move the whole folder somewhere you can write, like Documents, and start "
         "setup there.",
         "Não é possível gravar nesta pasta. Mova a pasta inteira para um lugar com permissão de gravação, como "
         "Documentos, e abra o setup de lá.")
CFT_TEXT(note_temporary,
         "Setup is running from a temporary folder. Extract the whole archive first, then start setup from the extracted "
         "folder.",
         "O setup está rodando de uma pasta temporária. Extraia o zip inteiro antes e abra o setup da pasta extraída.")
CFT_TEXT(note_onedrive,
         "This folder is synced by OneDrive, which slows the build and can lock its files. Move it outside OneDrive.",
         "Esta pasta é sincronizada pelo OneDrive, o que deixa a compilação lenta e pode bloquear os arquivos. Mova-a "
         "para fora do OneDrive.")
CFT_TEXT(note_low_space, "Only {0}\u00A0GB free on {1}; the build may need about {2}\u00A0GB.",
         "Só {0}\u00A0GB livres em {1}; a compilação pode precisar de cerca de {2}\u00A0GB.")

// The content check.
CFT_COUNTED(check_match, "checked, its {0} content matches", "checked, all {0} contents match",
            "verificado, o {0} conteúdo confere", "verificado, todos os {0} conteúdos conferem")
CFT_TEXT(check_damaged, "damaged: {0} does not match its content id. Dump it again.",
         "danificado: {0} não confere com seu ID de conteúdo. Refaça o dump.")
CFT_TEXT(check_unreadable, "a package could not be read to the end. Copy or dump it again.",
         "um pacote não pôde ser lido até o fim. Copie de novo ou refaça o dump.")
CFT_TEXT(check_stopped, "check stopped", "verificação interrompida")

// Choices, drops and the saved settings.
CFT_TEXT(choices_not_saved, "Your choices could not be saved ({0}).", "Não foi possível salvar suas escolhas ({0}).")
CFT_TEXT(save_no_path, "no path", "sem caminho")
CFT_TEXT(save_folder_in_the_way, "a folder of that name is in the way", "já existe uma pasta com esse nome")
CFT_TEXT(save_not_a_file, "something that is not a file has its name",
         "já existe algo com esse nome que não é um arquivo")
CFT_TEXT(save_disk_full, "the disk may be full", "o disco pode estar cheio")
CFT_TEXT(save_unknown_error, "unknown error", "erro desconhecido")
CFT_TEXT(save_unreadable, "the settings file cannot be read", "o arquivo de configurações não pode ser lido")
CFT_TEXT(save_too_large, "the settings file is too large and could not be moved aside",
         "o arquivo de configurações é grande demais e não pôde ser tirado do caminho")
CFT_TEXT(drop_refused, "{0} is not a game package or keys file.", "{0} não é um pacote do jogo nem um arquivo de chaves.")
CFT_TEXT(path_too_long, "A path too long for this system was not accepted.",
         "Um caminho longo demais para este sistema não foi aceito.")
CFT_TEXT(path_line_break, "A path with a line break cannot be saved, so it was not accepted.",
         "Um caminho com quebra de linha não pode ser salvo, então não foi aceito.")

// Starting and ending a build in setup.
CFT_TEXT(in_the_way_not_folder, "{0} is not a folder", "{0} não é uma pasta")
CFT_TEXT(in_the_way_not_file, "{0} is not a plain file", "{0} não é um arquivo comum")
CFT_TEXT(build_cannot_start, "Could not start the build: {0}. Remove it and try again.",
         "Não foi possível iniciar a compilação: {0}. Remova-o e tente de novo.")
CFT_TEXT(powershell_failed, "Could not start PowerShell (error {0}).", "Não foi possível iniciar o PowerShell (erro {0}).")
CFT_TEXT(powershell_not_on_path, "PowerShell ({0}) was not found on PATH. Install PowerShell, then build again.",
         "O PowerShell ({0}) não foi encontrado no PATH. Instale o PowerShell e compile de novo.")
CFT_TEXT(powershell_not_found, "PowerShell was not found at {0}.", "O PowerShell não foi encontrado em {0}.")
CFT_TEXT(pipe_failed, "Could not start the build (pipe).", "Não foi possível iniciar a compilação (pipe).")
CFT_TEXT(exit_code_silent, "The build ended with exit code {0} and printed nothing.",
         "A compilação terminou com o código de saída {0} sem exibir nada.")
CFT_TEXT(cancelled, "Cancelled. Building again continues where it stopped.",
         "Compilação cancelada. Ao compilar de novo, ela retoma de onde parou.")
CFT_TEXT(button_cancel, "Cancel", "Cancelar")
CFT_TEXT(button_stopping, "Stopping...", "Parando...")
CFT_TEXT(build_still_running,
         "A build of this folder is still running, started earlier or by another window of setup. Wait for it to end, "
         "or end it, then try again.",
         "Uma compilação desta pasta ainda está em andamento, iniciada antes ou por outra janela do setup. Espere ela "
         "terminar, ou encerre-a, e tente de novo.")
CFT_TEXT(build_still_running_by,
         "A build of this folder is still running: {0}. End it to build now, or wait for it to end.",
         "Uma compilação desta pasta ainda está em andamento: {0}. Encerre-a para compilar agora, ou espere ela "
         "terminar.")
CFT_TEXT(build_holders_ended, "The earlier build was ended. You can build now.",
         "A compilação anterior foi encerrada. Agora você pode compilar.")
CFT_TEXT(button_end_it, "End it", "Encerrar")
CFT_TEXT(build_lock_failed, "Could not start the build: the build folder cannot be locked (error {0}).",
         "Não foi possível iniciar a compilação: a pasta build não pode ser bloqueada (erro {0}).")
CFT_TEXT(keeper_lost,
         "Setup lost track of the build: the process that watched over it was ended from outside. The build was "
         "stopped.",
         "O setup perdeu o controle da compilação: o processo que a acompanhava foi encerrado por fora. A compilação "
         "foi interrompida.")
CFT_TEXT(build_leftovers,
         "Some processes of this build are still running and could not be ended. End them, then build again.",
         "Alguns processos desta compilação ainda estão rodando e não puderam ser encerrados. Encerre-os e compile "
         "de novo.")
CFT_TEXT(log_incomplete_full, "The build log is incomplete: the disk was full after {0}.",
         "O log da compilação está incompleto: o disco ficou cheio depois de {0}.")
CFT_TEXT(log_incomplete_error, "The build log is incomplete: writing it failed after {0} (error {1}).",
         "O log da compilação está incompleto: a gravação falhou depois de {0} (erro {1}).")
CFT_TEXT(log_not_created, "No build log was written: it could not be created (error {0}).",
         "Nenhum log da compilação foi gravado: não foi possível criá-lo (erro {0}).")
CFT_TEXT(stop_title, "Stop the build?", "Parar a compilação?")
CFT_TEXT(stop_text, "Closing stops the build. Building again later continues where it stopped.",
         "Fechar interrompe a compilação. Ao compilar de novo depois, ela retoma de onde parou.")
CFT_TEXT(button_keep_building, "Keep building", "Continuar compilando")
CFT_TEXT(button_stop_and_close, "Stop and close", "Parar e fechar")

// Setup's end screens.
CFT_TEXT(setup_ready_text, "Start it from here, from a desktop shortcut, or with cft.exe in the game folder.",
         "Abra o jogo por aqui, por um atalho na área de trabalho ou pelo cft.exe na pasta do jogo.")
CFT_TEXT(button_desktop_shortcut, "Desktop shortcut", "Criar atalho")
CFT_TEXT(button_open_game_folder, "Open game folder", "Abrir pasta do jogo")
CFT_TEXT(game_files_at, "Game files: {0}", "Arquivos do jogo: {0}")
CFT_TEXT(button_change_or_build_again, "Change files or build again", "Trocar arquivos ou compilar de novo")
CFT_TEXT(stopped_reason_unknown, "See the build log for the reason.", "Veja o motivo no log da compilação.")
CFT_TEXT(stopped_hint,
         "Building again continues where it stopped. If it stops at the same place, attach the build log when you report "
         "it.",
         "Ao compilar de novo, ela retoma de onde parou. Se parar no mesmo ponto, anexe o log da compilação ao relatar "
         "o problema.")
CFT_TEXT(button_build_again, "Build again", "Compilar de novo")
CFT_TEXT(button_open_build_log, "Open the build log", "Abrir o log")
CFT_TEXT(button_change_files, "Change files", "Trocar arquivos")
CFT_TEXT(shortcut_made, "Shortcut \"Crown Forge Tactics\" added to the desktop.",
         "Atalho \"Crown Forge Tactics\" criado na área de trabalho.")
CFT_TEXT(shortcut_failed, "The shortcut could not be made.", "Não foi possível criar o atalho.")
CFT_TEXT(play_failed, "The game could not be started: {0}", "Não foi possível abrir o jogo: {0}")

// The in-app file browser.
CFT_TEXT(browser_unreadable, "This folder cannot be read.", "Não é possível ler esta pasta.")
CFT_TEXT(place_setup_folder, "Setup folder", "Pasta do setup")
CFT_TEXT(place_home, "Home", "Pasta pessoal")
CFT_TEXT(place_downloads, "Downloads", "Downloads")
CFT_TEXT(button_up, "Up", "Pasta acima")
CFT_TEXT(button_choose_this_folder, "Choose this folder", "Escolher esta pasta")
CFT_TEXT(browser_limited, "Only the first {0} entries are shown.", "Só os primeiros {0} itens são mostrados.")
CFT_TEXT(browser_no_folders, "No folders here.", "Nenhuma pasta aqui.")
CFT_TEXT(browser_nothing, "Nothing to choose here.", "Nada para escolher aqui.")
