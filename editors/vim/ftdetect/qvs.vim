" Quorvel scripts (.qvs) for Vim and Neovim. Copyright (c) the QVLC authors. MIT licence.
autocmd BufRead,BufNewFile *.qvs setfiletype qvs
