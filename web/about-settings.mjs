// The About dialog's settings, read from package.json at bundle time: the author's name and web
// page, the donation page, the project's web page and its source repository. The build stops on a
// missing value or on an address the host would not open (only https, in the form the host's
// opener accepts), so a wrong setting can never reach the dialog.

// The host hands an address to the desktop only when a word character and at least one more
// character that does not end a line follow the scheme; the dialog uses https alone.
export function checkAddress(what, value) {
  const text = typeof value === 'string' ? value.trim() : '';
  let url = null;
  try { url = new URL(text); } catch { /* reported below */ }
  if (!url || url.protocol !== 'https:' || !/^https:\/\/\w[^\r\n]/.test(text) || /[\s"<>]/.test(text)) {
    throw new Error(`package.json: ${what} must be an https address, not ${JSON.stringify(value)}`);
  }
  return text;
}

const urlOf = (v) => (typeof v === 'string' ? v : v && typeof v === 'object' ? v.url : undefined);

// "Name <mail> (address)", the npm short form, or { name, url }.
function readAuthor(author) {
  if (author && typeof author === 'object') return { name: author.name, url: author.url };
  const m = /^([^<(]*)(?:<[^>]*>)?\s*(?:\(([^)]*)\))?\s*$/.exec(typeof author === 'string' ? author : '');
  return m ? { name: m[1], url: m[2] } : {};
}

// A repository given as "git+https://…/x.git" opens as its web page.
const repositoryPage = (v) => {
  const u = urlOf(v);
  return typeof u === 'string' ? u.replace(/^git\+/, '').replace(/\.git$/, '') : u;
};

// Funding may be one entry or a list; the Ko-fi entry is the donation page, else the first.
function donationPage(funding) {
  const list = Array.isArray(funding) ? funding : [funding];
  const kofi = list.find((f) => /^https:\/\/ko-fi\.com\//.test(urlOf(f) || ''));
  return urlOf(kofi ?? list[0]);
}

export function aboutSettings(pkg) {
  const author = readAuthor(pkg.author);
  const name = typeof author.name === 'string' ? author.name.trim() : '';
  if (!name) throw new Error('package.json: author needs a name');
  return {
    author: name,
    authorUrl: checkAddress('author.url', author.url),
    donate: checkAddress('funding', donationPage(pkg.funding)),
    website: checkAddress('homepage', pkg.homepage),
    repository: checkAddress('repository', repositoryPage(pkg.repository)),
  };
}
