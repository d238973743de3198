-- The lists sample: a page with a recycling list of 10,000 items, a paged shop of 40 items
-- (3 a page, three pages in view, a drag flips one) and a sectioned list of three sections.
-- Each list reports the cells it shows and gives back, and every tap on an item, a shop
-- item, a section header or a section cell.
-- The back key closes the page.

local function Log(text) Tolvane.Logger.Log(text) end
local UIPage = setmetatable({}, {__index = function(_, name) return Pellon.UI.UIPage[name] end})
local Loop = setmetatable({}, {__index = function(_, name) return Tolvane.LoopScrollRect[name] end})
local Type = {Normal = 3}
local Mode = {DoNothing = 1}

class("ListsSample")
ListsSample.pool = nil

-- Every cell template carries its text at "Label".
local function SetLabel(cell, text)
  local label = Transform.Find(cell, "Label")
  if label then Text.set_text(Text.On(Transform.get_gameObject(label)), text) end
end

local function OnTap(cell, what)
  SetLabel(cell, what)
  local listener = PointerClickListener.Get(Transform.get_gameObject(cell))
  PointerClickListener.set_onClick(listener, function() Log("[ListsSample] tap on " .. what) end)
end

-- What row r of the sectioned list shows: "section k" on a header, "section k cell c" below it.
local function SectionRow(counts, r)
  local start = 0
  for k = 1, #counts do
    if r == start then return "section " .. (k - 1) end
    if r <= start + counts[k] then return "section " .. (k - 1) .. " cell " .. (r - start - 1) end
    start = start + counts[k] + 1
  end
  return "row " .. r
end

local ListsPage = class("Lists.ListsPage", "Pellon.UI.UIPage")

function ListsPage:OnLoadComplete(uiBind)
  UIPage.OnLoadComplete(self, uiBind)
  Log("[ListsSample] ListsPage OnLoadComplete")
  local pool = pool.SpawnPool.On(ListsSample.pool)

  -- The long list.
  local list = Loop.On(UIBind.Find(uiBind, "List"))
  Loop.set_cellPool(list, pool)
  Loop.set_spawnDelegate(list, function(cell, i, refresh)
    Log("[ListsSample] list shows item " .. i)
    OnTap(cell, "item " .. i)
  end)
  Loop.set_despawnDelegate(list, function(cell, i) Log("[ListsSample] list gives back item " .. i) end)
  Loop.set_totalCount(list, 10000)
  Loop.RefillCells(list, 0)

  -- The paged shop: its pages take their item cells from the same pool.
  local shopObject = UIBind.Find(uiBind, "Shop")
  local shop = Tolvane.LoopPageScrollRect.On(shopObject)
  Loop.set_cellPool(Loop.On(shopObject), pool)
  Tolvane.LoopPageScrollRect.set_cellPool(shop, pool)
  Tolvane.LoopPageScrollRect.set_SpawnPageEnd(shop, function(page)
    local p = Tolvane.LoopPageCell.GetPageIndex(page)
    Log("[ListsSample] shop page " .. p .. " holds " .. Tolvane.LoopPageCell.GetPageCellCount(page) .. " items")
    Tolvane.LoopPageCell.set_spawnDelegate(page, function(cell, i, refresh)
      Log("[ListsSample] shop page " .. p .. " shows item " .. (p * 3 + i))
      OnTap(cell, "shop item " .. (p * 3 + i))
    end)
    Tolvane.LoopPageCell.set_despawnDelegate(page, function(cell, i)
      Log("[ListsSample] shop page " .. p .. " gives back item " .. (p * 3 + i))
    end)
  end)
  Tolvane.LoopPageScrollRect.UpdatePageViewData(shop, 40)

  -- The sectioned list.
  local sectionsObject = UIBind.Find(uiBind, "Sections")
  local sections = Tolvane.LoopSectionTableView.On(sectionsObject)
  Loop.set_cellPool(Loop.On(sectionsObject), pool)
  local counts = {3, 2, 4}
  Tolvane.LoopSectionTableView.set_tSpawnDelegate(sections, function(row, r, refresh)
    Log("[ListsSample] sections show row " .. r)
    SetLabel(row, SectionRow(counts, r))
  end)
  Tolvane.LoopSectionTableView.set_tDespawnDelegate(sections, function(row, r)
    Log("[ListsSample] sections give back row " .. r)
  end)
  Tolvane.LoopSectionTableView.set_clickSectionDelegate(sections, function(k)
    Log("[ListsSample] tap on section " .. k .. ": open " .. tostring(Tolvane.LoopSectionTableView.sectionState(sections, k)))
  end)
  Tolvane.LoopSectionTableView.set_clickSectionCellDelegate(sections, function(k, c)
    Log("[ListsSample] tap on cell " .. c .. " of section " .. k)
  end)
  Tolvane.LoopSectionTableView.UpdateSectionNumbers(sections, counts)
end

function ListsPage:OnClose()
  Log("[ListsSample] ListsPage OnClose")
end

function ListsPage:OnBackKeyPress()
  Log("[ListsSample] back key: closing the lists")
  UIPage.Close(self)
  return true
end

-- game-client --sample lists calls Start once the scene is up, with the cell pool's object.
function ListsSample.Start(poolObject)
  Log("[ListsSample] Start")
  ListsSample.pool = poolObject
  local page = ListsPage.new()
  UIPage.SetType(page, Type.Normal)
  UIPage.SetMode(page, Mode.DoNothing)
  UIPage.Load(page, "ListsPage", false)
end
