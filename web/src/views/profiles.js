// The profile operations as the user meets them: switching from the About dialog's list, and
// adding, renaming and removing a profile with their name dialog, confirmation and messages.
// What each does to the documents is the storage layer's.

import { state } from '../state.js';
import { L } from '../i18n.js';
import { flash, flashCount } from '../shell.js';
import { MAIN_PROFILE } from '../documents.js';
import {
  switchToProfile, createProfile, setProfileName, removeProfile, PROFILE_NAME_MAX, profileNameTooLong,
} from '../storage.js';
import { promptModal } from './prompt.js';

const findProfile = (id) => state.profilesMeta.profiles.find((p) => p.id === id);

// Switches, then says so: the whole window changes under the user, so the name of what they now
// look at is worth a word, unless loading the profile had something more urgent to say.
export async function switchProfile(id) {
  const before = flashCount();
  const done = await switchToProfile(id);
  const p = done && findProfile(id);
  if (p && flashCount() === before) flash(L(`Přepnuto na profil „${p.name}".`, `Switched to profile "${p.name}".`));
  return done;
}

// Asks for a name, then creates the profile and makes it active; the About dialog, which the name
// dialog replaced, does not come back.
// A name too long for the profile's file names is refused with a message; nothing is created or
// renamed.
function refuseLongName(name) {
  if (!profileNameTooLong(name)) return false;
  flash(L(`Název profilu je příliš dlouhý (nejvýše ${PROFILE_NAME_MAX} znaků).`,
    `The profile name is too long (at most ${PROFILE_NAME_MAX} characters).`));
  return true;
}

export function addProfile() {
  promptModal(L('Název nového profilu', 'New profile name'), '', L('např. Firma', 'e.g. Business'), async (name) => {
    if (refuseLongName(name)) return;
    if (await createProfile(name)) {
      flash(L(`Profil „${name}" vytvořen.`, `Profile "${name}" created.`));
    }
  });
}

// `reopen` brings back the dialog the name dialog replaced.
export function renameProfile(id, reopen) {
  const p = findProfile(id);
  if (!p) return;
  promptModal(L('Přejmenovat profil', 'Rename profile'), p.name, '', async (name) => {
    if (refuseLongName(name)) return;
    await setProfileName(id, name);
    reopen();
  });
}

// Takes the profile off the list after confirmation; no file is deleted.
export async function deleteProfile(id, reopen) {
  if (id === MAIN_PROFILE) {
    window.alert(L('Hlavní profil nejde smazat.', 'The main profile cannot be deleted.'));
    return;
  }
  const p = findProfile(id);
  if (!p) return;
  const ok = window.confirm(L(
    `Odebrat profil „${p.name}" ze seznamu? Datové soubory zůstanou na disku (ve složce Trovanek/), jen se sem už nebudou nabízet.`,
    `Remove profile "${p.name}" from the list? Its data files stay on disk (in the Trovanek/ folder), just no longer offered here.`,
  ));
  if (!ok) return;
  await removeProfile(id);
  reopen();
}
