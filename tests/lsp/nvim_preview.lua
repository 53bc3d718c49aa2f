-- Neovim set up by the guide's own snippet (QVLC_SETUP, as nvim_preview_test.py takes it from
-- docs/language.md), on an X server, driving the preview as a user would: :QvlcPreview, a drag in
-- the preview window (xdotool), `u`, the cursor in a block, an unsaved change. Writes what it saw
-- to QVLC_RESULT as KEY:VALUE lines, then quits. The buffer's text is written as it stands after
-- each step (lines joined by "|").
local result = os.getenv('QVLC_RESULT')
local title = os.getenv('QVLC_TITLE')
local wait_ms = 30000

vim.opt.runtimepath:append(os.getenv('QVLC_RUNTIME'))
dofile(os.getenv('QVLC_SETUP'))

local lines = {}
local function note(key, value)
  table.insert(lines, key .. ':' .. value)
end
local function finish()
  local file = assert(io.open(result, 'w'))
  file:write(table.concat(lines, '\n'), '\n')
  file:close()
  vim.cmd('qall!')
end
local function text(buf)
  return table.concat(vim.api.nvim_buf_get_lines(buf, 0, -1, false), '|')
end
-- The one visible window of that name (xdotool), or nil.
local function window(name)
  local found = vim.fn.systemlist({ 'xdotool', 'search', '--onlyvisible', '--name', '^' .. name .. '$' })
  if vim.v.shell_error == 0 and #found == 1 then
    return found[1]
  end
end
-- The preview's window once it has stayed the same for a moment (each change of the buffer
-- replaces it), and is not `other_than`.
local function wait_window(name, other_than)
  local id, since
  vim.wait(wait_ms, function()
    local now = window(name)
    if now ~= id then
      id, since = now, vim.loop.now()
    end
    return id ~= nil and id ~= other_than and vim.loop.now() - since >= 600
  end, 50)
  return id
end
local function wait_text(buf, other_than)
  return vim.wait(wait_ms, function() return text(buf) ~= other_than end, 50)
end

vim.api.nvim_create_autocmd('VimEnter', {
  nested = true,
  callback = function()
    vim.cmd('edit ' .. vim.fn.fnameescape(os.getenv('QVLC_SCRIPT')))
    local buf = vim.api.nvim_get_current_buf()
    local ready = vim.wait(wait_ms, function()
      for _, client in pairs(vim.lsp.buf_get_clients(buf)) do
        if client.initialized then return true end
      end
      return false
    end, 50)
    if not ready then
      note('error', 'no language client')
      return finish()
    end
    local original = text(buf)
    vim.cmd('QvlcPreview')
    local shown = wait_window(title)
    if not shown then
      note('error', 'no preview window')
      return finish()
    end
    -- Drag the label Hello (at 10, 20 in the window) by (30, 20).
    local geometry = {}
    for _, l in ipairs(vim.fn.systemlist({ 'xdotool', 'getwindowgeometry', '--shell', shown })) do
      local key, value = l:match('^(%u+)=(%d+)$')
      if key then geometry[key] = tonumber(value) end
    end
    local x, y = geometry.X + 14, geometry.Y + 24
    vim.fn.system({ 'xdotool', 'mousemove', x, y, 'mousedown', '1' })
    vim.wait(100)
    vim.fn.system({ 'xdotool', 'mousemove', x + 15, y + 10 })
    vim.wait(100)
    vim.fn.system({ 'xdotool', 'mousemove', x + 30, y + 20 })
    vim.wait(100)
    vim.fn.system({ 'xdotool', 'mouseup', '1' })
    if not wait_text(buf, original) then
      note('error', 'the drag changed nothing')
      return finish()
    end
    note('dragged', text(buf))
    -- The preview showed the dragged label's block: the cursor is on its opener.
    vim.wait(wait_ms, function() return vim.api.nvim_win_get_cursor(0)[1] ~= 1 end, 50)
    note('cursor', vim.api.nvim_win_get_cursor(0)[1])
    local rebuilt = wait_window(title, shown)
    vim.cmd('normal! u')
    note('undone', text(buf))
    -- The cursor in the form's block selects the form: Right moves the form, not the label.
    rebuilt = wait_window(title, rebuilt)
    vim.api.nvim_win_set_cursor(0, { 9, 4 })
    vim.cmd('doautocmd CursorMoved')
    vim.wait(500)

    local before = text(buf)
    vim.fn.system({ 'xdotool', 'key', '--window', rebuilt, 'Right' })
    wait_text(buf, before)
    note('nudged', text(buf))
    vim.cmd('normal! u')
    -- An unsaved change of the buffer reaches the preview: its window takes the new title.
    local line = vim.fn.search('property title=' .. title, 'n')
    vim.api.nvim_buf_set_lines(buf, line - 1, line, false, { '        property title=Renamed In Neovim;' })
    note('renamed', wait_window('Renamed In Neovim') and 'yes' or 'no')
    note('modified', vim.api.nvim_buf_get_option(buf, 'modified') and 'yes' or 'no')
    finish()
  end,
})
