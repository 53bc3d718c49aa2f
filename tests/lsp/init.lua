-- Neovim's own LSP client attached to qvlc-lsp on one script; writes the diagnostics it receives
-- to a file, one a line as LINE:SEVERITY:SOURCE:MESSAGE (1-based line), then quits. Run by
-- nvim_test.py as: nvim --headless --clean -u tests/lsp/init.lua, with the paths in QVLC_* variables.
local server = os.getenv('QVLC_LSP')
local workdir = os.getenv('QVLC_WORKDIR')
local script = os.getenv('QVLC_SCRIPT')
local result = os.getenv('QVLC_RESULT')
local wait_ms = tonumber(os.getenv('QVLC_WAIT_MS') or '30000')

local function finish(lines)
  local file = assert(io.open(result, 'w'))
  file:write(table.concat(lines, '\n'), '\n')
  file:close()
  vim.cmd('qall!')
end

vim.cmd('edit ' .. vim.fn.fnameescape(script))
local buf = vim.api.nvim_get_current_buf()
local config = { name = 'qvlc', cmd = { server }, cmd_cwd = workdir, root_dir = vim.fn.fnamemodify(script, ':h') }
-- vim.lsp.start came with Neovim 0.8; older ones start the client and attach it by hand.
if vim.lsp.start then
  vim.lsp.start(config)
else
  vim.lsp.buf_attach_client(buf, vim.lsp.start_client(config))
end

local received = vim.wait(wait_ms, function() return #vim.diagnostic.get(buf) > 0 end, 50)
if not received then
  finish({ 'timeout: no diagnostics within ' .. wait_ms .. ' ms' })
  return
end
local lines = {}
for _, d in ipairs(vim.diagnostic.get(buf)) do
  table.insert(lines, string.format('%d:%d:%s:%s', d.lnum + 1, d.severity, d.source or '', d.message))
end
finish(lines)
