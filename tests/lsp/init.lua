-- Neovim set up as the guide tells a user: the guide's own snippet (QVLC_SETUP, taken from
-- docs/language.md by nvim_test.py as it is written there) with the source tree's Vim files on the
-- runtime path, as the guide says for a source tree. Opens two scripts of one folder, waits for
-- the diagnostics of the first, and writes what it saw to QVLC_RESULT, then quits:
--   filetype:FILETYPE          the file type the Vim files gave the first script
--   clients:A,B,N              language clients attached to each buffer, and to both together
--   LINE:SEVERITY:SOURCE:MESSAGE   each diagnostic of the first script (1-based line)
-- Run by nvim_test.py as: nvim --headless --clean -u tests/lsp/init.lua, with qvlc-lsp on PATH.
local result = os.getenv('QVLC_RESULT')
local wait_ms = tonumber(os.getenv('QVLC_WAIT_MS') or '30000')

vim.opt.runtimepath:append(os.getenv('QVLC_RUNTIME'))
dofile(os.getenv('QVLC_SETUP'))

local function finish(lines)
  local file = assert(io.open(result, 'w'))
  file:write(table.concat(lines, '\n'), '\n')
  file:close()
  vim.cmd('qall!')
end

-- The set-up's autocommand runs once the file type is known, which happens after this file.
vim.api.nvim_create_autocmd('VimEnter', {
  nested = true,  -- so that opening the files runs the file type and set-up autocommands
  callback = function()
    vim.cmd('edit ' .. vim.fn.fnameescape(os.getenv('QVLC_SCRIPT')))
    local buf = vim.api.nvim_get_current_buf()
    vim.cmd('edit ' .. vim.fn.fnameescape(os.getenv('QVLC_SECOND')))
    local second = vim.api.nvim_get_current_buf()
    local lines = { 'filetype:' .. vim.api.nvim_buf_get_option(buf, 'filetype') }
    local received = vim.wait(wait_ms, function() return #vim.diagnostic.get(buf) > 0 end, 50)
    if not received then
      table.insert(lines, 'timeout: no diagnostics within ' .. wait_ms .. ' ms')
      finish(lines)
      return
    end
    local clients, counts = {}, {}
    for _, b in ipairs({ buf, second }) do
      table.insert(counts, vim.tbl_count(vim.lsp.buf_get_clients(b)))
      for id, _ in pairs(vim.lsp.buf_get_clients(b)) do
        clients[id] = true
      end
    end
    table.insert(counts, vim.tbl_count(clients))
    table.insert(lines, 'clients:' .. table.concat(counts, ','))
    for _, d in ipairs(vim.diagnostic.get(buf)) do
      table.insert(lines, string.format('%d:%d:%s:%s', d.lnum + 1, d.severity, d.source or '', d.message))
    end
    finish(lines)
  end,
})
